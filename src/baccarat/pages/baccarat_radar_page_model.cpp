/*
 * Builds the display state of the multi-table radar from the store and the panel's settings.
 * readings() picks the tables that pass the stage, model and road filters. ranked() orders them.
 * build() turns the result into a page: a priority list with the chosen table first, the filter
 * buttons, an optional priority panel and one card per displayed reading, each made by card(). The
 * store is queried directly for freshness, selection, titles and model notes, so build() keeps no
 * state between calls.
 */
#include "baccarat/pages/baccarat_radar_page_model.hpp"

#include <algorithm>

#include "baccarat/pages/baccarat_panel_text.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace text = platform::text;

namespace {

// The table status that both the "only open" filter and the full card's dot colour treat as open
// for bets.
constexpr std::int64_t kBettingOpen = 101;

// The plain table number, never the store's title: table 12 gives "12 桌".
std::string tableNumber(std::int64_t tableID) { return text::formatInt(tableID) + " 桌"; }

// With a match under the filter it fills the title, direction, colour and reason, and stars the
// card when it is the priority table. Without a match only emptyReason is set, so the star never
// shows on an empty block.
BaccaratPatternSummaryState patternSummary(const BaccaratRadarReading& reading, BaccaratRoadFilter filter,
                                           bool priority) {
  BaccaratPatternSummaryState summary;
  if (const auto match = reading.match(filter)) {
    summary.hasMatch = true;
    summary.title = match->title();
    summary.direction = match->direction();
    summary.directionColour = BaccaratPanelText::sideColour(match->nextSide);
    summary.reason = match->reason();
    summary.star = priority;
  } else {
    summary.emptyReason = reading.emptyReason();
  }
  return summary;
}

}  // namespace

// Any side other than "banker" reads the player odds and shows "閒". The note is flagged as a
// forecast so it is drawn in the accent.
BaccaratModelNoteState BaccaratModelNoteState::forecastNote(const T9ShoeForecast& forecast) {
  const bool banker = forecast.side() == "banker";
  const double probability = banker ? forecast.odds.banker : forecast.odds.player;
  return {"牌靴參考 " + std::string(banker ? "莊" : "閒") + " · " + BaccaratPanelText::percent(probability) + " · EV " +
              BaccaratPanelText::signedPercent(forecast.expectedReturn()),
          true};
}

// There are three cases. No ledger means waiting. A complete ledger reports its row count.
// Otherwise it shows rows read out of road length, e.g. "牌面已讀 30 / 45 局", and none of these notes
// is flagged as a forecast.
BaccaratModelNoteState BaccaratModelNoteState::ledgerNote(const T9ShoeLedger* ledger) {
  if (ledger == nullptr) return {"牌靴模型等待完整牌面", false};
  const auto rows = static_cast<std::int64_t>(ledger->rows.size());
  if (ledger->complete()) return {"本靴 " + text::formatInt(rows) + " 局已核對", false};
  return {"牌面已讀 " + text::formatInt(rows) + " / " +
              text::formatInt(static_cast<std::int64_t>(ledger->road.size())) + " 局，補齊後顯示機率",
          false};
}

// A locked forecast takes precedence; the ledger note is only a fallback when the store has none
// for the table.
BaccaratModelNoteState BaccaratModelNoteState::make(const BaccaratStore& store, std::int64_t tableID) {
  if (const auto forecast = store.modelForecast(tableID)) return forecastNote(*forecast);
  return ledgerNote(store.modelShoe(tableID));
}

// The complete-model filter applies only on the t9 platform; elsewhere every table skips the
// ledger check.
std::vector<BaccaratRadarReading> BaccaratRadarPageModel::readings(const BaccaratStore& store,
                                                                   const BaccaratPanelState& state,
                                                                   BaccaratRoadFilter filter, std::int64_t now) {
  const bool modelsMatter = store.platform() == JixBaccaratPlatform::t9 && state.onlyCompleteModels;
  std::vector<BaccaratRadarReading> kept;
  for (const T9BaccaratTable& table : store.visibleTables()) {
    // The status and ledger checks come before radarReading, so tables they drop are never read.
    if (state.onlyOpen && table.status != kBettingOpen) continue;
    if (modelsMatter) {
      const T9ShoeLedger* ledger = store.modelShoe(table.id);
      if (ledger == nullptr || !ledger->complete()) continue;
    }
    BaccaratRadarReading reading = BaccaratRadar::radarReading(store, table, now);
    // The open filter tests twice: the status must be open, and the reading must still be fresh at
    // `now`.
    if (state.onlyOpen && !reading.fresh) continue;
    // Under the "all" filter no pattern is required; any other filter drops tables without a
    // match.
    if (filter != BaccaratRoadFilter::all && !reading.match(filter)) continue;
    kept.push_back(std::move(reading));
  }
  return kept;
}

std::vector<BaccaratRadarReading> BaccaratRadarPageModel::ranked(const std::vector<BaccaratRadarReading>& readings,
                                                                 BaccaratRoadFilter filter) {
  return BaccaratRadarReading::ranked(readings, filter);
}

std::vector<std::int64_t> BaccaratRadarPageModel::ids(const std::vector<BaccaratRadarReading>& readings) {
  std::vector<std::int64_t> result;
  result.reserve(readings.size());
  for (const auto& reading : readings) result.push_back(reading.id());
  return result;
}

bool BaccaratRadarPageModel::recommendationChanged(const BaccaratStore& store,
                                                   const std::optional<BaccaratFollowedPattern>& followed,
                                                   std::int64_t tableID, BaccaratRoadFilter filter,
                                                   const std::optional<BaccaratRoadMatch>& match) {
  if (!followed) return false;
  const BaccaratRadarCandidate& then = followed->candidate;
  // A candidate that was not switched to counts only while the store still confirms that same
  // table; once the store moved on, nothing is reported as changed.
  if (!followed->switched && store.confirmedCandidateID() != then.tableID) return false;
  // Any difference in table, filter or match counts, including a match that appeared or vanished.
  return then.tableID != tableID || then.filter != filter || then.match != match;
}

std::string BaccaratRadarPageModel::emptyText(const BaccaratStore& store, BaccaratRoadFilter filter) {
  if (store.connected()) {
    return "目前沒有符合" + std::string(filter == BaccaratRoadFilter::all ? "條件" : title(filter)) + "的桌台";
  }
  if (store.visibleIdentity()) return "已辨識牌桌，等待平台資料連接。";
  return "先在支援的平台開啟任一百家樂桌，JIX 才能讀取桌台資料；不用下注。";
}

// Compact cards leave dotColour, road and ageText at their defaults. Compact cards highlight only
// the selection, while full cards also highlight the priority table.
BaccaratRadarCardState BaccaratRadarPageModel::card(const BaccaratStore& store, const BaccaratRadarReading& reading,
                                                    BaccaratRoadFilter filter, bool priority, bool compact,
                                                    std::int64_t now) {
  const T9BaccaratTable& table = reading.table;
  BaccaratRadarCardState card;
  card.tableID = table.id;
  card.compact = compact;
  card.priority = priority;
  // The card asks the store itself rather than trusting the reading, which may be a second old.
  card.fresh = store.tableIsFresh(table, now);
  const T9BaccaratTable* selected = store.selectedTable();
  card.selected = selected != nullptr && selected->id == table.id;
  card.active = store.activeTableID() == table.id;
  card.tint = priority ? JixColourKey::gold : JixColourKey::accent;
  card.highlighted = compact ? card.selected : (card.selected || priority);
  card.title = store.tableTitle(table.id);
  card.stageText = card.fresh ? table.stage() : "待更新";
  card.previewId = "baccarat-preview-" + text::formatInt(table.id);
  card.previewLabel = "預覽 " + card.title + " 桌，" + card.stageText;
  if (!compact) {
    card.dotColour = !card.fresh                    ? JixColourKey::grey
                     : table.status == kBettingOpen ? JixColourKey::accent
                                                    : JixColourKey::blue;
    // The road strip shows the last 8 tokens of the table.
    card.road = BaccaratRoadStrip::make(store, table.id, 8, true, now);
    card.ageText = BaccaratPanelText::relativeTime(table.checkedAt, now);
  }
  card.pattern = patternSummary(reading, filter, priority);
  card.modelNote = BaccaratModelNoteState::make(store, table.id);
  if (const auto match = reading.match(filter)) card.signal.side = match->nextSide;
  card.roundCards = BaccaratRoundCardsState::make(table, card.fresh);
  card.candidate = BaccaratCandidateButtonState::forTable(store, table.id, false, now);
  return card;
}

BaccaratRadarPageState BaccaratRadarPageModel::build(const BaccaratStore& store, const BaccaratPanelState& state,
                                                     const BaccaratPanelLayout& layout, std::int64_t now) {
  return build(store, state, layout, now, readings(store, state, state.roadFilter(), now));
}

BaccaratRadarPageState BaccaratRadarPageModel::build(const BaccaratStore& store, const BaccaratPanelState& state,
                                                     const BaccaratPanelLayout& layout, std::int64_t now,
                                                     const std::vector<BaccaratRadarReading>& all) {
  const BaccaratRoadFilter filter = state.roadFilter();
  const std::vector<BaccaratRadarReading> best = ranked(all, filter);

  // A plain id and a flag rather than an optional: GCC's -O2 flow analysis misreads the latter.
  const bool hasSelection = state.prioritySelection.filter == filter && state.prioritySelection.tableID.has_value();
  const std::int64_t selectedID = hasSelection ? *state.prioritySelection.tableID : 0;
  const BaccaratRadarReading* selected = nullptr;
  if (hasSelection) {
    // The selected table is looked up among the ranked readings, so a table whose pattern no
    // longer ranks is not selected and falls to the unavailable panel below.
    const auto found = std::find_if(best.begin(), best.end(), [&](const auto& r) { return r.id() == selectedID; });
    if (found != best.end()) selected = &*found;
  }

  std::vector<const BaccaratRadarReading*> priorityList;
  if (selected != nullptr) priorityList.push_back(selected);
  // The priority list holds at most three, selected first, then the best not yet listed. With
  // ranked ids 5, 7, 9, 11 and selection 9, it is 9, 5, 7.
  for (const auto& reading : best) {
    if (priorityList.size() >= 3) break;
    if (selected == nullptr || reading.id() != selected->id()) priorityList.push_back(&reading);
  }
  std::vector<const BaccaratRadarReading*> displayed;
  // Showing all tables lists every reading in visible-table order. When nothing ranks, the first
  // three readings are shown instead, so the list is not empty while tables exist.
  if (state.showAllTables || priorityList.empty()) {
    const std::size_t count = state.showAllTables ? all.size() : std::min<std::size_t>(all.size(), 3);
    for (std::size_t index = 0; index < count; ++index) displayed.push_back(&all[index]);
  } else {
    displayed = priorityList;
  }

  BaccaratRadarPageState page;
  page.filter = filter;
  page.layout = layout;
  page.showsHeading = layout.showsRadarHeading;
  page.headingCount = "已收到 " + text::formatInt(static_cast<std::int64_t>(store.visibleTables().size())) + " 桌";
  page.showsModelRow = store.platform() == JixBaccaratPlatform::t9;
  page.modelCoverage = "牌靴已齊 " + text::formatInt(store.verifiedModelTableCount()) + " 桌";
  page.onlyCompleteModels = state.onlyCompleteModels;
  page.filterColumns = layout.narrowDock ? 3 : 6;
  // One button per road filter case. The id uses its raw value, and only the current filter
  // carries "已選擇".
  for (const auto& [value, raw] : platform::kRawValueCases<BaccaratRoadFilter>) {
    const bool chosen = value == filter;
    page.filters.push_back({value, "baccarat-filter-" + std::string(raw), std::string(title(value)), chosen,
                            "篩選" + std::string(title(value)), chosen ? "已選擇" : ""});
  }

  // A selection whose reading has no match under the filter leaves page.priority empty.
  if (selected != nullptr) {
    if (const auto match = selected->match(filter)) {
      BaccaratPriorityPanelState panel;
      panel.kind = BaccaratPriorityPanelState::Kind::table;
      panel.tableID = selected->id();
      panel.tableNumber = tableNumber(selected->id());
      panel.matchTitle = match->title();
      panel.direction = match->direction();
      panel.directionColour = BaccaratPanelText::sideColour(match->nextSide);
      panel.reason = match->reason();
      panel.signal.side = match->nextSide;
      panel.roundCards = BaccaratRoundCardsState::make(selected->table, selected->fresh);
      if (!layout.compactTables) panel.stageLine = "目前" + selected->table.stage() + "・依歷史牌型排列，不代表勝率";
      panel.candidate = BaccaratCandidateButtonState::forTable(store, selected->id(), true, now);
      // While the recommendation differs from the followed pattern, the button asks to search
      // again. Otherwise it offers another table only when at least two rank.
      if (recommendationChanged(store, state.followed, selected->id(), filter, match)) {
        panel.showsNext = true;
        panel.nextTitle = "重新找桌";
      } else {
        panel.showsNext = best.size() >= 2;
        panel.nextTitle = "換一個推薦桌";
      }
      page.priority = std::move(panel);
    }
  } else if (hasSelection) {
    BaccaratPriorityPanelState panel;
    panel.kind = BaccaratPriorityPanelState::Kind::unavailable;
    panel.tableID = selectedID;
    panel.unavailableTitle = text::formatInt(selectedID) + " 桌的牌型已更新";
    panel.unavailableNote = "請重新找桌，再確認要切換的桌號。";
    panel.showsNext = true;
    panel.nextTitle = "重新找桌";
    panel.nextEnabled = !best.empty();
    page.priority = std::move(panel);
  }

  page.rule = std::string(rule(filter));
  page.matchCount = text::formatInt(static_cast<std::int64_t>(all.size())) + " 桌符合";
  page.onlyOpen = state.onlyOpen;
  page.stageMenuTitle = state.onlyOpen ? "投注中" : BaccaratRadarPageState::kAllStages;
  page.candidateStatus = BaccaratCandidateStatusState::make(store, state.feedback);
  // Compact tables get wider card bounds: 260–500 against 220–420.
  page.cardMinimumWidth = layout.compactTables ? 260 : 220;
  page.cardMaximumWidth = layout.compactTables ? 500 : 420;
  page.cards.reserve(displayed.size());
  for (const BaccaratRadarReading* reading : displayed) {
    const bool isPriority = selected != nullptr && reading->id() == selected->id();
    page.cards.push_back(card(store, *reading, filter, isPriority, layout.compactTables, now));
  }
  // The explanation appears only when no reading passed the filters; its wording depends on the
  // connection and a recognised table.
  if (all.empty()) page.emptyText = emptyText(store, filter);
  // The toggle appears from four readings up, and its title flips with showAllTables.
  if (all.size() >= 4) {
    page.showAllTitle = state.showAllTables
                            ? std::string("收合為優先觀察桌")
                            : "查看全部 " + text::formatInt(static_cast<std::int64_t>(all.size())) + " 桌";
  }
  return page;
}

}  // namespace jix::baccarat
