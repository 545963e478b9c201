/*
 * Drives the symbol-rule picker, in which a draft rule is edited by ticking symbols and changing
 * counts, mode and amount, then compared with the rule stored for the profile's game. Edits touch
 * only draft_, and activate is the one path that writes to the store. state() rebuilds the whole
 * screen model each time from the draft, the stored rule, the latest board snapshot, and the
 * store's pending operations and settings problems. JixSymbolActivationPresentation derives the
 * button title and the pending message from a few flags.
 */
#include "symbols/pages/slot_symbol_plan_picker_model.hpp"

#include <algorithm>

#include "platform/text.hpp"

namespace jix::symbols {

namespace {

using platform::text::formatInt;

}  // namespace

std::string JixSymbolActivationPresentation::title(bool applied, bool active, bool fresh,
                                                   const std::optional<std::string>& state, bool conflict) {
  // The checks run in priority order: not applied, board conflict, stale reader, no snapshot
  // state, then the named reader states. An unknown state falls back to waiting for a board.
  if (!applied) return active ? "套用圖案條件" : "啟用圖案提醒";
  if (conflict) return "已啟用 · 提醒暫停";
  if (!fresh) return "已啟用 · 等待遊戲";
  if (!state) return "已啟用 · 等待盤面";
  if (*state == "ready") return "已啟用 · 自動偵測";
  if (*state == "spinning") return "已啟用 · 等待停穩";
  if (*state == "unsupported") return "已啟用 · 版本待確認";
  if (*state == "blocked") return "已啟用 · 提醒暫停";
  return "已啟用 · 等待盤面";
}

std::optional<std::string> JixSymbolActivationPresentation::pendingMessage(bool active, bool applied,
                                                                           bool hasConditions) {
  // A message appears only while a stored rule is on but the draft differs from it. hasConditions
  // picks between the unsaved-edit text and the cleared-conditions text.
  if (!active || applied) return std::nullopt;
  return hasConditions ? "條件尚未套用，仍保留原本設定。" : "條件已清除，但原設定仍保留；按暫停可停止提醒。";
}

SlotSymbolPlanPickerModel::SlotSymbolPlanPickerModel(SlotSymbolStore& store, JixSymbolProfile profile, bool compact)
    : store_(store), profile_(std::move(profile)), compact_(compact) {}

bool SlotSymbolPlanPickerModel::applied() const {
  const auto rule = store_.configuration(profile_.game);
  if (!rule.enabled) return false;
  // enabled is forced to true on the copy, so the draft counts as applied whenever its other
  // fields equal the enabled stored rule.
  auto candidate = draft_;
  candidate.enabled = true;
  return candidate == rule;
}

bool SlotSymbolPlanPickerModel::canActivate() const {
  if (!draft_.valid(profile_) || applied()) return false;
  // Activation waits while a pause is pending for any game or a change is pending for another
  // game. A read failure or a signed-out state also blocks it.
  if (store_.pendingPauseGame()) return false;
  if (store_.pendingChangeGame() && *store_.pendingChangeGame() != profile_.game) return false;
  const auto issue = store_.settingsIssue();
  return issue != SettingsIssue::read && issue != SettingsIssue::notSignedIn;
}

std::optional<JixSymbolBoard> SlotSymbolPlanPickerModel::current() const {
  // As in the dock, only a fresh snapshot in "ready" yields a board.
  if (!store_.isFresh(profile_.game, std::nullopt)) return std::nullopt;
  const auto snapshot = store_.current(profile_.game);
  if (!snapshot || snapshot->state != "ready") return std::nullopt;
  return snapshot->board;
}

std::optional<std::int64_t> SlotSymbolPlanPickerModel::count(std::string_view id) const {
  for (const auto& condition : draft_.conditions) {
    if (condition.id == id) return condition.count;
  }
  return std::nullopt;
}

void SlotSymbolPlanPickerModel::update(std::string_view id, std::int64_t count) {
  for (auto& condition : draft_.conditions) {
    if (condition.id == id) {
      // Counts stay between 1 and the board's cell count: with 15 cells, a request for 20 becomes
      // 15 and a request for 0 becomes 1. An id that is not in the draft is ignored.
      condition.count = std::clamp<std::int64_t>(count, 1, profile_.cellCount());
      return;
    }
  }
}

void SlotSymbolPlanPickerModel::toggle(std::string_view id) {
  if (count(id)) {
    // Every condition with this id is removed, not just the first.
    std::erase_if(draft_.conditions, [&](const JixSymbolCondition& condition) { return condition.id == id; });
    return;
  }
  if (profile_.symbol(id) == nullptr) return;
  // Only symbols the profile knows are added, with kDefaultCount or the cell count if that is
  // smaller.
  draft_.conditions.push_back({std::string(id), std::min(kDefaultCount, profile_.cellCount())});
}

void SlotSymbolPlanPickerModel::decrement(std::string_view id) {
  // These bounds match the minus and plus buttons in state(), so a press never asks update to
  // clamp.
  if (const auto n = count(id); n && *n >= 2) update(id, *n - 1);
}

void SlotSymbolPlanPickerModel::increment(std::string_view id) {
  if (const auto n = count(id); n && *n < profile_.cellCount()) update(id, *n + 1);
}

void SlotSymbolPlanPickerModel::preset() {
  // Without an "eye" symbol the preset does nothing; state() hides its button in that case.
  if (profile_.symbol("eye") == nullptr) return;
  // The preset is the one edit that does not clamp: on a board of fewer than five cells it leaves a
  // draft that cannot be saved until the count is lowered.
  draft_.conditions = {{"eye", kDefaultCount}};
  // The preset replaces every condition and also resets the amount, whatever it was before.
  draft_.amount = JixSymbolAmount::atLeast;
}

void SlotSymbolPlanPickerModel::setMode(int index) {
  constexpr std::string_view modes[] = {kModeAutomatic, kModeThor, kModeSeth};
  // Index 0 is automatic, 1 is Thor and 2 is Seth, matching modeIndex in state(); any other index
  // leaves the mode unchanged.
  if (index < 0 || index > 2) return;
  draft_.mode = std::string(modes[index]);
}

bool SlotSymbolPlanPickerModel::activate() {
  if (!canActivate()) return false;
  // The draft is replaced by the saved copy only after the store accepts it, so a failed set
  // leaves the draft as the user edited it.
  auto saved = draft_;
  saved.enabled = true;
  if (!store_.set(saved, profile_.game, std::nullopt)) return false;
  draft_ = std::move(saved);
  return true;
}

void SlotSymbolPlanPickerModel::retryPause() {
  // The result is not used; state() derives the retry button from the store's notice and pending
  // pause, not from this call.
  if (const auto game = store_.pendingPauseGame()) (void)store_.pause(*game);
}

SlotSymbolPlanPickerState SlotSymbolPlanPickerModel::state() const {
  using State = SlotSymbolPlanPickerState;
  State state;
  const std::string& game = profile_.game;
  const auto rule = store_.configuration(game);
  const bool fresh = store_.isFresh(game, std::nullopt);
  const auto snapshot = store_.current(game);
  const bool isApplied = applied();
  const auto board = current();

  state.layout = compact_ ? State::Layout{12, 14, 38, 23, "勾圖案，設數量", true, 2, 72}
                          : State::Layout{16, 18, 48, 27, "勾圖案 · 設數量 · 達標提醒", false, 4, 84};
  state.highlighted = rule.enabled;
  state.pauseVisible = rule.enabled;
  if (rule.enabled) {
    // The last Status field is true unless the snapshot is fresh and either ready or spinning.
    const bool moving = snapshot && (snapshot->state == "ready" || snapshot->state == "spinning");
    state.readerStatus = State::Status{store_.stateText(game), fresh ? "dot.radiowaves.left.and.right" : "link",
                                       JixColourKey::accent, !(fresh && moving)};
    // The live summary follows the stored rule, not the draft, so it shows how the active rule
    // stands on the current board.
    if (board) {
      std::string joined;
      for (const auto& condition : rule.conditions) {
        const auto* symbol = profile_.symbol(condition.id);
        if (symbol == nullptr) continue;
        if (!joined.empty()) joined += JixSymbolRules::kSeparator;
        joined += symbol->title + " " + formatInt(board->count(*symbol)) + "/" + formatInt(condition.count);
      }
      if (!joined.empty()) state.liveSummary = "目前盤面 · " + joined;
    }
  }
  state.settingsError = store_.settingsNotice();
  // The retry button shows only when there is a settings notice and a pause is still pending.
  state.retryPauseVisible = state.settingsError && store_.pendingPauseGame();
  state.modePickerVisible = profile_.isGodsOfWar();
  state.modeIndex = draft_.mode == kModeThor ? 1 : draft_.mode == kModeSeth ? 2 : 0;
  state.presetVisible = profile_.symbol("eye") != nullptr;
  state.activationTitle = JixSymbolActivationPresentation::title(
      isApplied, rule.enabled, fresh, snapshot ? std::optional(snapshot->state) : std::nullopt,
      store_.hasBoardConflict(game));
  state.activationIcon = JixSymbolActivationPresentation::icon(isApplied);
  state.activationEnabled = canActivate();
  state.pendingMessage =
      JixSymbolActivationPresentation::pendingMessage(rule.enabled, isApplied, !draft_.conditions.empty());

  std::string variant = "main";
  if (profile_.isGodsOfWar()) {
    // On isGodsOfWar profiles a chosen Thor or Seth mode picks the art. Automatic follows the
    // store's detected mode and defaults to Thor.
    variant = draft_.mode != kModeAutomatic ? draft_.mode : store_.mode(game).value_or(std::string(kModeThor));
  }
  const std::string amountTitle(title(draft_.amount));
  for (const auto& symbol : profile_.symbols) {
    State::Card card;
    card.id = symbol.id;
    card.title = symbol.title;
    card.variant = variant;
    const auto n = count(symbol.id);
    const bool hasLive = board.has_value();
    const std::int64_t live = hasLive ? board->count(symbol) : 0;
    card.ticked = n.has_value();
    if (n) {
      card.count = *n;
      // The enabled states match the bounds that decrement and increment check.
      card.minusEnabled = *n >= 2;
      card.plusEnabled = *n < profile_.cellCount();
      card.accessibilityValue = "已勾選，" + amountTitle + " " + formatInt(*n) + " 個";
      // A ticked card with no board shows a waiting text and raises liveWarning; unticked cards
      // only prompt the user to tick them.
      card.liveText = hasLive ? "目前盤面 " + formatInt(live) + " 個" : "等待盤面連線";
      card.liveWarning = !hasLive;
    } else {
      card.accessibilityValue = "未勾選";
      card.liveText = hasLive ? "目前 " + formatInt(live) + " 個" : "點圖勾選";
    }
    state.cards.push_back(std::move(card));
  }

  state.conditionsVisible = !draft_.conditions.empty();
  state.conditionCountText = formatInt(static_cast<std::int64_t>(draft_.conditions.size())) + " 個圖案";
  state.amountIndex = draft_.amount == JixSymbolAmount::exact ? 1 : 0;
  // Any-or-all matching only matters once there are two or more conditions.
  state.matchVisible = draft_.conditions.size() >= 2;
  state.matchIndex = draft_.match == JixSymbolMatch::any ? 1 : 0;
  state.showOptions = showOptions_;
  state.includeFreeVisible = profile_.supportsFreeTag();
  state.includeFree = draft_.includeFree;
  // The bottom bar shows activation when an unapplied draft has conditions, and pause when the
  // stored rule is on but the draft has been emptied; otherwise it keeps State's default.
  if (!isApplied && !draft_.conditions.empty()) {
    state.bottom = State::Bottom::activation;
  } else if (rule.enabled && draft_.conditions.empty()) {
    state.bottom = State::Bottom::pause;
  }
  state.countRule = amountTitle + "指定數量就提醒；請自行決定下一步。";
  if (const auto latest = store_.latestAlert(game)) state.latestAlert = "最近達標 · " + latest->detail;
  return state;
}

}  // namespace jix::symbols
