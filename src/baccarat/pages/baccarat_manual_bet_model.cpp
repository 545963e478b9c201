/*
 * Turns store state into what the manual-bet controls show, builds the draft the record button
 * opens, and runs the sheet's confirm-then-follow sequence. `controls` and `draft` only read the
 * store. The sheet model is the part that writes: it writes through `confirm`, then checks
 * `follow` on later store changes until the write `confirm` started has ended.
 */
#include "baccarat/pages/baccarat_manual_bet_model.hpp"

#include <utility>

#include "baccarat/store/baccarat_store.hpp"
#include "baccarat/store/jix_baccarat_plan_money.hpp"
#include "platform/raw_value_enum.hpp"
#include "platform/text.hpp"
#include "platform/uuid.hpp"

namespace jix::baccarat {

BaccaratManualBetControlsState BaccaratManualBetModel::controls(const BaccaratStore& store) {
  BaccaratManualBetControlsState state;
  // An active run gives the stage line. For example, level 0 of a five-multiplier ladder reads "第
  // 1 / 5 階 · " followed by the rule's raw value.
  if (const std::optional<JixBaccaratLadderRun> run = store.activeLadderRun()) {
    const auto stages = static_cast<std::int64_t>(run->config.ladderMultipliers.size());
    state.stageLine = "第 " + platform::text::formatInt(run->level + 1) + " / " + platform::text::formatInt(stages) +
                      " 階 · " + std::string(platform::rawValue(run->config.ladderRule));
    // A write in progress outranks a pending bet. The button stays, titled as saving, and
    // recordEnabled stays false, so it cannot be pressed.
    if (store.manualBetRecording()) {
      state.showsRecordButton = true;
      state.saving = true;
    } else if (const std::optional<JixBaccaratManualBet> pending = run->pending()) {
      state.waitingLine = "已記錄手動下注 " + JixBaccaratPlanMoney::text(pending->stakeCents) + " · " +
                          (pending->side == "banker" ? "莊" : "閒") + "，等待同局核對。";
    } else {
      state.showsRecordButton = true;
      state.recordEnabled = store.canConfirmManualBet();
    }
  } else {
    // Without a run, only the journal's pending state is reported; the save warning below applies
    // in both cases.
    state.showsPendingNotice = store.ladderJournal().hasPending();
  }
  state.showsSaveWarning = store.ladderSaveFailed();
  return state;
}

std::optional<BaccaratManualBetDraft> BaccaratManualBetModel::draft(const BaccaratStore& store) {
  const std::optional<BaccaratGuideEntry> entry = store.currentGuideEntry();
  if (!entry || !entry->stakeCents) return std::nullopt;
  return BaccaratManualBetDraft{
      .id = platform::Uuid::random().lowercase(),
      .table = entry->tableID,
      .round = entry->roundID,
      .side = entry->side,
      .stake = *entry->stakeCents,
  };
}

// draft_ is initialised first, so side_ and amount_ read the moved-in member rather than the
// moved-from parameter; this depends on the members' declaration order.
BaccaratManualBetSheetModel::BaccaratManualBetSheetModel(BaccaratManualBetDraft draft)
    : draft_(std::move(draft)), side_(draft_.side), amount_(JixBaccaratPlanMoney::text(draft_.stake)) {}

std::string BaccaratManualBetSheetModel::tableLine() const {
  return platform::text::formatInt(draft_.table) + " 桌 · 局號 " + draft_.round;
}

bool BaccaratManualBetSheetModel::confirm(BaccaratStore& store) {
  const std::optional<std::int64_t> cents = JixBaccaratPlanMoney::parse(amount_);
  // An unparsable amount, or one under one cent such as "0.00", is rejected here without calling
  // the store.
  if (!cents || *cents < 1) {
    failure_ = BaccaratManualBetSheetTexts::kInvalidAmount;
    return false;
  }
  if (store.confirmManualBet(draft_.table, draft_.round, side_, *cents)) {
    // The store accepted the bet. The sheet closes now only if the write already finished;
    // otherwise it stays saving and `follow` decides later.
    saving_ = store.manualBetRecording();
    failure_.clear();
    return !saving_;
  }
  failure_ = store.manualBetRecordFailure();
  return false;
}

bool BaccaratManualBetSheetModel::follow(const BaccaratStore& store) {
  // Nothing happens unless a write from `confirm` is outstanding and has now ended; an empty
  // failure text from the store then counts as success.
  if (!saving_ || store.manualBetRecording()) return false;
  saving_ = false;
  failure_ = store.manualBetRecordFailure();
  return failure_.empty();
}

}  // namespace jix::baccarat
