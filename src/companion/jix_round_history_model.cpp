/*
 * Builds the state of the "my reports" round-history screen. It converts companion reader records
 * and RSG rounds into common JixRoundHistoryRow values, merges them, keeps only the recent window,
 * and turns the inputs into a JixRoundHistoryState with header, notices, total tiles and one card
 * per row. Invalid records and records of unknown games are dropped during conversion. Rows
 * needing review are listed but left out of the totals, and show a notice instead of details when
 * expanded. At most one row is expanded, tracked as an optional row id that toggled() updates and
 * the caller passes back in inputs.
 */
#include "companion/jix_round_history_model.hpp"

#include <algorithm>

#include "companion/jix_live_game_visuals_model.hpp"
#include "companion/jix_visual_round_history_model.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/rsg_round_formats.hpp"
#include "strategy/store/jix_strategy_kind.hpp"

namespace jix::slots {

namespace {

// A missing total shows a dash in the accent colour; only a signed tile with a negative value
// turns pink.
JixRoundHistoryTile tile(const char* title, std::optional<std::int64_t> cents, bool isSigned) {
  if (!cents) return {title, "—", JixColourKey::accent};
  return {title, isSigned ? JixLiveAmounts::signedCents(*cents) : JixLiveAmounts::cents(*cents),
          isSigned && *cents < 0 ? JixColourKey::pink : JixColourKey::accent};
}

// The review state is checked before the free-game flag for icon, date line and result, so a row
// needing review never looks settled.
JixRoundHistoryCard card(const JixRoundHistoryRow& row, const std::optional<std::string>& expanded) {
  JixRoundHistoryCard card;
  // The card id carries a prefix for the widget, while rowID keeps the raw id used for toggling.
  card.id = JixRoundHistoryState::kRowIdPrefix + row.id;
  card.rowID = row.id;
  card.icon = row.needsReview ? "exclamationmark.circle.fill" : row.free ? "sparkles" : "checkmark.circle.fill";
  card.iconTint = row.needsReview || row.free ? JixColourKey::gold : JixColourKey::accent;
  card.title = row.title;
  card.dateLine = JixRoundHistoryModel::dateText(row.settledAt) + (row.needsReview ? " · 待核對"
                                                                   : row.free      ? " · 含免費局"
                                                                                   : " · 已結算");
  const std::string net = JixLiveAmounts::signedCents(row.net);
  if (row.needsReview) {
    card.result = "待核對";
    card.resultTint = JixColourKey::gold;
    card.accessibilityLabel = row.title + "，紀錄待核對";
  } else {
    card.result = net;
    card.resultTint = row.net < 0 ? JixColourKey::pink : JixColourKey::accent;
    card.accessibilityLabel = row.title + "，" + (row.free ? "含免費局" : "已結算") + "，淨結果 " + net;
  }
  // Only the row whose id equals expanded is open; an empty expanded value closes all cards.
  card.open = expanded == row.id;
  card.chevron = card.open ? "chevron.up" : "chevron.down";
  // A collapsed card returns here, leaving its detail fields empty.
  if (!card.open) return card;
  if (row.needsReview) {
    card.reviewNotice = "這筆資料尚未核對，請先查看遊戲紀錄。已保存資料不會刪除。";
    return card;
  }
  card.cost = JixLiveAmounts::cents(row.cost);
  card.payout = JixLiveAmounts::cents(row.payout);
  card.after = JixLiveAmounts::cents(row.after);
  // RSG rows without a last game serial show their first recorded number as "紀錄 #" with an
  // explanatory note; companion rows always show "局號 #".
  const bool firstSerial = row.isRsg && !row.isGameSerial;
  card.roundNumber = (firstSerial ? "紀錄 #" : "局號 #") + JixVisualRoundHistoryModel::shortSerial(row.serial);
  if (row.room) card.room = "機台 #" + *row.room;
  if (firstSerial) card.serialNote = "舊紀錄保留本輪首次取得的編號，遊戲畫面可能顯示後續編號。";
  return card;
}

}  // namespace

std::optional<JixRoundHistoryRow> JixRoundHistoryRow::from(const ReaderRecord& record, bool needsReview) {
  // An invalid record, or a game missing from the companion profiles, gives no row, and the caller
  // drops it.
  if (!record.isValid()) return std::nullopt;
  const auto profile = GameCompanionStore::profiles().find(record.game);
  if (profile == GameCompanionStore::profiles().end()) return std::nullopt;
  return JixRoundHistoryRow{.id = record.id(),
                            .title = profile->second.title,
                            .serial = record.spinId,
                            .room = record.room,
                            .cost = record.cost,
                            .payout = record.payout,
                            .net = record.net,
                            .before = record.before,
                            .after = record.after,
                            .free = record.freeAwarded > 0,
                            .settledAt = record.settledAt,
                            .isRsg = false,
                            .isGameSerial = false,
                            .needsReview = needsReview};
}

std::optional<JixRoundHistoryRow> JixRoundHistoryRow::from(const RsgRecordedRound& record, bool needsReview) {
  if (!record.valid()) return std::nullopt;
  // The game must map to a known strategy game, or the record gives no row.
  const auto game = strategy::strategyGame(record.game);
  if (!game) return std::nullopt;
  std::string title(strategy::title(*game));
  // A recognised play mode is appended to the title, as "title · mode title"; an unknown mode
  // leaves the title unchanged.
  if (record.mode) {
    if (const auto mode = rsgPlayMode(*record.mode)) title += " · " + std::string(slots::title(*mode));
  }
  // The serial prefers lastSerial, and isGameSerial is true only when lastSerial is present.
  return JixRoundHistoryRow{.id = record.id(),
                            .title = std::move(title),
                            .serial = record.lastSerial.value_or(record.serial),
                            .room = record.room,
                            .cost = record.cost,
                            .payout = record.payout,
                            .net = record.net,
                            .before = record.before,
                            .after = record.after,
                            .free = record.freeGame,
                            .settledAt = record.settledAt,
                            .isRsg = true,
                            .isGameSerial = record.lastSerial.has_value(),
                            .needsReview = needsReview};
}

std::vector<JixRoundHistoryRow> JixRoundHistoryRows::shown(std::vector<JixRoundHistoryRow> companion,
                                                           std::vector<JixRoundHistoryRow> rsg, std::int64_t nowMs) {
  // Companion rows come before RSG rows. The stable sort keeps that order among rows with equal
  // settle times.
  std::vector<JixRoundHistoryRow> rows = std::move(companion);
  rows.insert(rows.end(), std::make_move_iterator(rsg.begin()), std::make_move_iterator(rsg.end()));
  const std::int64_t from = cutoff(nowMs);
  // Rows settled before cutoff(nowMs) are removed before sorting.
  std::erase_if(rows, [from](const JixRoundHistoryRow& row) { return row.settledAt < from; });
  std::stable_sort(rows.begin(), rows.end(), [](const JixRoundHistoryRow& left, const JixRoundHistoryRow& right) {
    return left.settledAt > right.settledAt;
  });
  // Rows are sorted newest first before truncation, so only the newest kShownRows remain.
  if (rows.size() > kShownRows) rows.resize(kShownRows);
  return rows;
}

std::string JixRoundHistoryModel::dateText(std::int64_t ms) {
  return JixVisualRoundHistoryModel::localTime(ms, "%m/%d %H:%M");
}

// Tapping the open row closes it; tapping any other row opens that one instead.
std::optional<std::string> JixRoundHistoryModel::toggled(const std::optional<std::string>& expanded,
                                                         const std::string& rowID) {
  if (expanded == rowID) return std::nullopt;
  return rowID;
}

JixRoundHistoryState JixRoundHistoryModel::state(const JixRoundHistoryInputs& inputs) {
  JixRoundHistoryState state;
  // Below the threshold height, every size switches to its compact value; for example, the padding
  // drops from 24 to 10.
  state.compact = inputs.availableHeight < JixRoundHistoryState::kCompactBelowHeight;
  state.spacing = state.compact ? 8 : 18;
  state.padding = state.compact ? 10 : 24;
  state.emblemSize = state.compact ? 48 : 88;
  state.header = {.title = "我的戰報",
                  .subtitle = "本機近30天 · 遊戲紀錄",
                  .icon = "chart.xyaxis.line",
                  .tint = JixColourKey::blue,
                  .compact = false};

  // A requested game sets the filter title. The baccarat entry is offered only when there is no
  // filter, the detected game is not "T9-Baccarat" and baccarat has history.
  if (inputs.requested) {
    state.filterGameTitle = std::string(strategy::title(*inputs.requested));
  } else {
    state.showsBaccaratEntry = inputs.detected != "T9-Baccarat" && inputs.baccaratHasHistory;
  }

  // The baccarat view returns early, with no notices, tiles or cards.
  if (strategy::JixHistorySelection::showsBaccarat(inputs.requested, inputs.detected)) {
    state.content = JixRoundHistoryContent::baccarat;
    return state;
  }
  if (inputs.unresolvedCount >= 1) {
    state.unresolved = "有 " + std::to_string(inputs.unresolvedCount) + " 筆資料待核對。";
  }
  if (inputs.ledgerUnreadable) state.storageNotice = JixRoundHistoryState::kStorageNotice;

  // The empty title prefers the storage message, then the filtered-game text, then the default
  // prompt.
  if (inputs.rows.empty()) {
    state.content = JixRoundHistoryContent::empty;
    state.emptyTitle = inputs.ledgerUnreadable ? JixRoundHistoryState::kStorageEmptyTitle
                       : inputs.requested      ? "這款遊戲暫無已保存的逐局紀錄。"
                                               : "完成一輪，自動留下紀錄。";
    return state;
  }

  state.content = JixRoundHistoryContent::list;
  // Any row needing review changes the caption and shows the review note.
  const bool anyReview = std::any_of(inputs.rows.begin(), inputs.rows.end(),
                                     [](const JixRoundHistoryRow& row) { return row.needsReview; });
  state.caption = anyReview ? "近 30 天 · 含待核對的遊戲紀錄"
                            : "近 30 天 · 最近 " + std::to_string(inputs.rows.size()) + " 局完整結算";
  state.showsReviewNote = anyReview;
  // Totals stay empty when every row needs review, so the tiles show a dash rather than 0.
  std::optional<std::int64_t> cost;
  std::optional<std::int64_t> payout;
  std::optional<std::int64_t> net;
  for (const auto& row : inputs.rows) {
    // At most a hundred rows of at most 999,999,999,999 cents each: the sums cannot overflow.
    if (row.needsReview) continue;
    cost = cost.value_or(0) + row.cost;
    payout = payout.value_or(0) + row.payout;
    net = net.value_or(0) + row.net;
  }
  state.tiles = {tile("投入", cost, false), tile("派彩", payout, false), tile("淨結果", net, true)};
  state.cards.reserve(inputs.rows.size());
  // Cards keep the order of inputs.rows.
  for (const auto& row : inputs.rows) state.cards.push_back(card(row, inputs.expandedID));
  return state;
}

}  // namespace jix::slots
