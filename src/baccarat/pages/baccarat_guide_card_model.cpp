/*
 * Builds the state of the live page's guide card from the store alone: connection, active table,
 * current guide entry, budget advice and session. status picks one status line by a fixed
 * priority. stakeLine and netText format the money lines with a prefix or a sign. build reads the
 * store once per item and fills the card's chips, steps, entry lines, strategy picker, start
 * button, progress and manual bet controls.
 */
#include "baccarat/pages/baccarat_guide_card_model.hpp"

#include <algorithm>

#include "baccarat/pages/baccarat_plan_panel_model.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "baccarat/store/jix_baccarat_plan_money.hpp"
#include "platform/raw_value_enum.hpp"

namespace jix::baccarat {

namespace {

// A table at this status has cancelled its round; the ladder keeps its stage.
constexpr std::int64_t kCancelledRound = 102;

}  // namespace

std::string BaccaratGuideCardModel::status(const BaccaratGuideStatusInputs& inputs) {
  // The checks run in order and the first that holds wins. So a cancelled round outranks a known
  // winner, and a winner outranks a lost connection, a terminal plan or a pause. An absent table
  // status never equals the cancelled value.
  if (!inputs.entry) return inputs.conditionReason;
  if (inputs.entry->conflict) return "資料衝突・待核對";
  if (inputs.tableStatus == kCancelledRound) return "本局取消・階數保持";
  if (inputs.entry->winner) return std::string(inputs.entry->comparison());
  if (!inputs.connected) return "連線中斷・保留原提示";
  if (inputs.terminal) return "計畫已達停止條件";
  if (!inputs.watching) return "已暫停・保留原提示";
  if (inputs.actionable) return "本局已固定";
  return "已封盤・等待結果";
}

std::string BaccaratGuideCardModel::stakeLine(const std::optional<std::int64_t>& stakeCents, bool actionable,
                                              BaccaratGuideLayout layout) {
  // Without a stake the line is direction only. A stake that is not actionable always gets the
  // original-hint prefix whatever the layout; an actionable stake gets the longer prefix in the
  // full layout and the short one otherwise.
  if (!stakeCents) return "僅方向觀察";
  const char* prefix = !actionable                           ? "原提示單注 "
                       : layout == BaccaratGuideLayout::full ? "本局提示單注 "
                                                             : "提示單注 ";
  return prefix + JixBaccaratPlanMoney::text(*stakeCents);
}

std::string BaccaratGuideCardModel::netText(std::int64_t netCents) {
  // A net of zero or more gets an explicit plus, so 0 shows with a plus too; a negative net is
  // shown without one being added.
  return std::string("本次餘額變動 ") + (netCents >= 0 ? "+" : "") + JixBaccaratPlanMoney::text(netCents);
}

BaccaratGuideCardState BaccaratGuideCardModel::build(const BaccaratStore& store) {
  const std::optional<BaccaratGuideEntry> entry = store.currentGuideEntry();
  const std::optional<std::int64_t> activeID = store.activeTableID();
  // Without an active table, or when the table list lacks it, table is null and the find-table
  // step stays unchecked.
  const T9BaccaratTable* table = activeID ? store.tables().find(*activeID) : nullptr;
  const JixBaccaratBudgetAdvice& advice = store.budgetAdvice();
  const bool connected = store.connected();
  const bool watching = store.guideWatching();

  BaccaratGuideCardState card;
  // A lost connection takes precedence for the chip text, but the chip colour follows watching
  // alone.
  card.watchChip = !connected ? "等待連線" : (watching ? "觀察中" : "已暫停");
  card.watchColour = watching ? JixColourKey::accent : JixColourKey::gold;
  card.steps = {
      {"連線", connected},
      {"找桌", table != nullptr},
      {"本局", entry.has_value()},
      {"核對", entry && entry->winner && !entry->conflict},
  };
  card.tableLine = activeID ? store.tableTitle(*activeID) + " 桌" : "尚未進桌";
  card.compactHeader = activeID ? store.tableTitle(*activeID) + " 桌 · 本局觀察" : "本局觀察";
  card.strategyTitle = std::string(title(store.guideStrategy()));
  card.status = status({
      .entry = entry,
      .conditionReason = store.guideConditionReason(),
      .tableStatus = table ? std::optional<std::int64_t>(table->status) : std::nullopt,
      .connected = connected,
      .terminal = advice.terminal(),
      .watching = watching,
      .actionable = store.guideIsActionable(),
  });
  if (!entry) {
    card.reason = store.guideConditionReason();
  } else {
    card.hasEntry = true;
    // Any side other than banker is shown as the player side.
    card.side = entry->side == "banker" ? "莊" : "閒";
    card.sideColour = entry->side == "banker" ? JixColourKey::pink : JixColourKey::blue;
    card.stakeLine = stakeLine(entry->stakeCents, store.guideIsActionable());
    card.compactStakeLine = stakeLine(entry->stakeCents, store.guideIsActionable(), BaccaratGuideLayout::compact);
    card.compactRoundLine = "局號 " + entry->roundID + " · " + entry->strategy;
    card.entryReason = entry->reason;
    card.roundLine = "局號 " + entry->roundID + " · " + (entry->inputHash ? "已核對牌靴模型" : "公開路單條件");
    // The kept hint shows when the entry was made under a strategy other than the current one, or
    // when ready advice now gives a different stake than the entry holds.
    const bool otherStrategy = entry->strategy != platform::rawValue(store.guideStrategy());
    const bool otherStake =
        advice.state == JixBaccaratBudgetAdvice::State::ready && advice.stakeCents != entry->stakeCents;
    card.showsKeptHint = otherStrategy || otherStake;
    card.showsPausedNote = !watching;
  }
  const std::optional<JixBaccaratBudgetSession>& session = store.budgetSession();
  card.showsStrategyPicker = !session;
  card.strategies = store.availableStrategies();
  card.selectedStrategy = store.budgetDraft().strategy;
  // The start titles are set only while connected, paused and not terminal, and the compact title
  // only while there is no entry yet.
  if (connected && !watching && !advice.terminal()) {
    card.startTitle = entry ? "繼續觀察" : "開始觀察本局";
    if (!entry) card.compactStartTitle = "開始觀察本局";
  }
  card.startEnabled = !store.guideSaveFailed();
  if (session) {
    const std::int64_t target = session->config().targetCents;
    card.progressLeft = netText(advice.netCents);
    // The remaining distance is clamped at 0, so a net past the target shows zero instead of a
    // negative amount.
    card.progressRight = "距目標 " + JixBaccaratPlanMoney::text(std::max<std::int64_t>(0, target - advice.netCents));
    card.progress = BaccaratPlanPanelModel::progress(advice.netCents, target);
    card.adviceDetail = advice.detail;
  }
  card.manualBet = BaccaratManualBetModel::controls(store);
  return card;
}

}  // namespace jix::baccarat
