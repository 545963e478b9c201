/*
 * Holds the strategy page's state. This covers the selected game (stored in the window memory),
 * the picker values, the guard amount texts and the slot stake drafts for each game, and it
 * derives which page blocks to show. Each change ends in `notify`, which emits `changed`; setters
 * that use `assign` emit nothing when the value is unchanged. `appear` must run when the page
 * shows, so that the selection, guard settings and drafts are restored before anything is read.
 * The pace is not a field: it lives in the defaults under `kPaceKey`. Commands start plans through
 * the store and advance `activationTick_`.
 */
#include "strategy/pages/strategy_plan_model.hpp"

#include <utility>

namespace jix::strategy {

StrategyPlanModel::StrategyPlanModel(JixStrategyStore& store, platform::Defaults& defaults,
                                     platform::Scheduler& scheduler, StrategyWindowMemory& window,
                                     std::vector<JixStrategySource> sources, StrategyPageActions actions)
    : store_(store),
      defaults_(defaults),
      scheduler_(scheduler),
      window_(window),
      sources_(std::move(sources)),
      actions_(std::move(actions)) {}

// The only place that emits `changed`; every state change in this file ends here.
void StrategyPlanModel::notify() { changed.emit(); }

// Skips the signal for unchanged values; for example, `setRoundLimit(50)` while the limit is
// already 50 emits nothing.
template <typename T>
void StrategyPlanModel::assign(T& field, T value) {
  if (field == value) return;
  field = std::move(value);
  notify();
}

// Lifecycle ------------------------------------------------------------------------------------

void StrategyPlanModel::appear(const std::optional<std::string>& detectedGame,
                               const std::optional<std::string>& profileKey, bool opensSymbols) {
  detectedGame_ = detectedGame;
  profileKey_ = profileKey;
  // A detected game wins if it is a strategy game; otherwise a running store's game is chosen, and
  // only while the store is enabled. If neither applies, the previous selection stays.
  if (detectedGame && strategyGame(*detectedGame)) {
    window_.selectedGameRaw = *detectedGame;
  } else if (store_.enabled() && store_.game()) {
    window_.selectedGameRaw = std::string(rawValue(*store_.game()));
  }
  showSymbolConditions_ = opensSymbols;
  // The owner must be aligned first, so that another profile's drafts are cleared before
  // `restoreSlotDraft` looks for the selected game's draft.
  alignDraftOwner();
  restoreGuardSettings();
  restoreSlotDraft();
  notify();
}

void StrategyPlanModel::detectedGameChanged(const std::optional<std::string>& detectedGame) {
  if (detectedGame_ == detectedGame) return;
  detectedGame_ = detectedGame;
  // A detected game that is not a strategy game, or that equals the selection, leaves the
  // selection alone.
  if (detectedGame && strategyGame(*detectedGame) && *detectedGame != window_.selectedGameRaw) {
    window_.selectedGameRaw = *detectedGame;
    selectedGameDidChange();
  }
  // Notifies even when the selection stayed, because `detectedGame_` itself changed.
  notify();
}

void StrategyPlanModel::profileKeyChanged(const std::optional<std::string>& profileKey) {
  if (profileKey_ == profileKey) return;
  profileKey_ = profileKey;
  // A new profile clears and reloads the drafts, but the guard settings are not restored here.
  alignDraftOwner();
  restoreSlotDraft();
  notify();
}

void StrategyPlanModel::opensSymbolsChanged(bool opensSymbols) {
  if (showSymbolConditions_ == opensSymbols) return;
  showSymbolConditions_ = opensSymbols;
  notify();
}

void StrategyPlanModel::selectedGameDidChange() {
  restoreGuardSettings();
  restoreSlotDraft();
}

// Setters --------------------------------------------------------------------------------------

std::string StrategyPlanModel::paceRaw() const { return defaults_.getString(kPaceKey).value_or("fast"); }

void StrategyPlanModel::selectGame(JixStrategyGame game) {
  const std::string raw(rawValue(game));
  if (window_.selectedGameRaw == raw) return;
  // A stored selection that names no game shows seth1; choosing seth1 then only writes it down.
  const bool sameGame = selectedGame() == game;
  window_.selectedGameRaw = raw;
  // When the stored raw value names no game, `selectedGame()` may already equal `game`; the value
  // is then only written down, without restoring.
  if (!sameGame) selectedGameDidChange();
  notify();
}

void StrategyPlanModel::setShowSymbolConditions(bool value) {
  if (showSymbolConditions_ == value) return;
  showSymbolConditions_ = value;
  notify();
}

// Flips the flag and always notifies, since it cannot be a no-op.
void StrategyPlanModel::toggleSettings() {
  showSettings_ = !showSettings_;
  notify();
}

// These setters all go through `assign`, so re-sending an unchanged value does not redraw.
void StrategyPlanModel::setRoundLimit(int value) { assign(roundLimit_, std::move(value)); }
void StrategyPlanModel::setZeroLimit(int value) { assign(zeroLimit_, std::move(value)); }
void StrategyPlanModel::setPayoutMultiple(double value) { assign(payoutMultiple_, std::move(value)); }
void StrategyPlanModel::setLossText(std::string value) { assign(lossText_, std::move(value)); }
void StrategyPlanModel::setProfitText(std::string value) { assign(profitText_, std::move(value)); }
void StrategyPlanModel::setSpendText(std::string value) { assign(spendText_, std::move(value)); }
void StrategyPlanModel::setShowGuardSettings(bool value) { assign(showGuardSettings_, std::move(value)); }
void StrategyPlanModel::setMorePlansExpanded(bool value) { assign(morePlansExpanded_, std::move(value)); }
void StrategyPlanModel::setGuardZeroPayout(bool value) { assign(guardZeroPayout_, std::move(value)); }
void StrategyPlanModel::setGuardBigWin(bool value) { assign(guardBigWin_, std::move(value)); }

void StrategyPlanModel::setPace(JixBaccaratPace value) {
  const std::string raw(rawValue(value));
  // Compares against the stored string, so when no pace has been stored yet, the first pick always
  // writes.
  if (defaults_.getString(kPaceKey) == raw) return;
  (void)defaults_.setString(kPaceKey, raw);
  notify();
}

// Derived values ---------------------------------------------------------------------------------

bool StrategyPlanModel::showsSymbolPanel() const {
  // Symbol conditions are never shown for baccarat, whatever the flag says.
  return selectedGame() != JixStrategyGame::baccarat && showSymbolConditions_;
}

bool StrategyPlanModel::usesLedgerLimits() const { return selectedGame() != JixStrategyGame::baccarat; }

JixStrategySettings StrategyPlanModel::settings() const {
  JixStrategySettings result;
  result.roundLimit = roundLimit_;
  result.zeroLimit = zeroLimit_;
  result.payoutMultiple = payoutMultiple_;
  // A loss boundary is used only by ledger-limit games with non-empty text; unparsable text leaves
  // it unset, and `validSettings` rejects that case.
  if (usesLedgerLimits() && !lossText_.empty()) result.lossBoundary = StrategyPlanRules::parseAmount(lossText_);
  result.baccaratPace = pace();
  return result;
}

bool StrategyPlanModel::validSettings() const {
  if (!settings().valid()) return false;
  // For example, the loss text "abc" on a non-baccarat game fails here even when `settings()` is
  // valid; on baccarat the loss text is ignored.
  return !usesLedgerLimits() || lossText_.empty() || StrategyPlanRules::parseAmount(lossText_).has_value();
}

JixStrategySettings StrategyPlanModel::guardSettings() const {
  JixStrategySettings result = settings();
  result.profitBoundary = profitText_.empty() ? std::nullopt : StrategyPlanRules::parseAmount(profitText_);
  result.spendBoundary = spendText_.empty() ? std::nullopt : StrategyPlanRules::parseAmount(spendText_);
  result.guardZeroPayout = guardZeroPayout_;
  result.guardBigWin = guardBigWin_;
  return result;
}

bool StrategyPlanModel::validGuard() const {
  // Guard settings must pass the plain settings check, their own check, and the parsing of both
  // extra amount texts.
  if (!validSettings() || !guardSettings().valid()) return false;
  const auto reads = [](const std::string& text) {
    return text.empty() || StrategyPlanRules::parseAmount(text).has_value();
  };
  return reads(profitText_) && reads(spendText_);
}

bool StrategyPlanModel::runningOnSelected(JixStrategyKind kind) const {
  return store_.game() == selectedGame() && store_.kind() == kind;
}

bool StrategyPlanModel::paceApplyOffered() const {
  // Offered only while a baccarat plan other than banker is running and its stored pace differs
  // from the chosen pace; `store_.kind()` is tested before it is dereferenced.
  return store_.game() == JixStrategyGame::baccarat && store_.kind() && *store_.kind() != JixStrategyKind::banker &&
         store_.settings().baccaratPace != pace();
}

std::vector<JixStrategySource> StrategyPlanModel::sources(JixStrategyKind kind) const {
  return StrategyPlanRules::sources(kind, selectedGame(), sources_);
}

SlotStakeDraft StrategyPlanModel::draft() const {
  const auto found = slotDrafts_.find(selectedGame());
  // A game without a draft reads as a default `SlotStakeDraft`.
  return found == slotDrafts_.end() ? SlotStakeDraft{} : found->second;
}

std::optional<JixStrategySettings> StrategyPlanModel::cardSettings(JixStrategyKind kind) const {
  return StrategyPlanRules::cardSettings(kind, draft());
}

bool StrategyPlanModel::draftChanged(JixStrategyKind kind) const {
  const auto card = cardSettings(kind);
  // True only when the card's draft yields settings, that kind is running on the selected game,
  // and the running settings differ from the card.
  return card && runningOnSelected(kind) && !(store_.settings() == *card);
}

std::optional<std::string> StrategyPlanModel::place(const StrategyPageFeeds& feeds) const {
  const auto game = store_.game();
  // A place is shown only when the running game is the one currently detected.
  if (!game || !feeds.detectedGame || *feeds.detectedGame != rawValue(*game)) return std::nullopt;
  const auto& result = store_.result();
  // A finished or alert-ended result outside the current scope hides the place.
  if ((result.phase == JixStrategyResult::Phase::finished || result.observationEndedByAlert) &&
      !store_.resultMatchesCurrentScope())
    return std::nullopt;
  if (*game == JixStrategyGame::baccarat) {
    // For baccarat, the place is the active table number, and only while the baccarat feed is
    // connected.
    if (feeds.baccaratConnected && feeds.activeTableID) return std::to_string(*feeds.activeTableID);
    return std::nullopt;
  }
  // Other games take the companion's room, but only when the companion reports the same game.
  if (feeds.companionConnected && feeds.companionGame == rawValue(*game)) return feeds.companionRoom;
  return std::nullopt;
}

bool StrategyPlanModel::hasReview() const {
  const std::string_view game = rawValue(selectedGame());
  for (const auto& use : store_.history()) {
    if (use.game == game && use.markedForReview()) return true;
  }
  return false;
}

StrategyPageBlocks StrategyPlanModel::blocks(const StrategyPageFeeds& feeds, double width) const {
  StrategyPageBlocks b;
  const JixStrategyGame game = selectedGame();
  // The page counts as compact when its width is below `kCompactWidth`.
  const bool compact = width < kCompactWidth;
  const bool symbols = showsSymbolPanel();
  const bool runsHere = store_.enabled() && store_.game() == game;
  // The header hides only for the symbol panel in compact width; the game row follows the header,
  // and the settings toggle follows the game row.
  b.header = !(symbols && compact);
  b.gameRow = b.header;
  b.settingsToggle = b.gameRow && game != JixStrategyGame::godsWar && !symbols;
  b.bettingPanel = game == JixStrategyGame::baccarat;
  const auto detected = feeds.detectedGame ? strategyGame(*feeds.detectedGame) : std::nullopt;
  // The notice appears when an enabled plan runs on a game other than the detected one.
  b.previousGameNotice = store_.enabled() && store_.game() && detected && *detected != *store_.game();
  b.sectionPicker = usesLedgerLimits();
  b.historyReadWarning = store_.historyReadIssue();
  b.historyReadSaveWarning = b.historyReadWarning && store_.historySaveFailed();
  b.activePlanShortcut = symbols && runsHere;
  b.symbolEditor = symbols && feeds.symbolProfiles.contains(rawValue(game));
  // When the symbol editor shows, the remaining flags keep the defaults of `StrategyPageBlocks`.
  if (b.symbolEditor) return b;
  b.statusCard = runsHere;
  b.interruptionHistory = b.statusCard && (store_.continuityNotice() || store_.hasExcludedHistory());
  // Recommendations hide while a plan runs on this game and its result is not finished.
  b.recommendationGroup = !(runsHere && store_.result().phase != JixStrategyResult::Phase::finished);
  b.recommendationCard = b.recommendationGroup && !store_.historyUnreadable();
  b.historyNotice = b.recommendationGroup && store_.historyNotice().has_value();
  b.slotPlans = usesLedgerLimits();
  b.guardInSlotPlans = b.slotPlans && game != JixStrategyGame::godsWar;
  b.godsWarPicker = game == JixStrategyGame::godsWar;
  b.pacePicker = game == JixStrategyGame::baccarat;
  b.settingsPanel = showSettings_ && game != JixStrategyGame::godsWar;
  b.roomPreset = game == JixStrategyGame::seth1 || game == JixStrategyGame::seth2;
  b.morePlansDisclosure = game == JixStrategyGame::godsWar;
  b.standardPlans = true;
  b.collection = b.roomPreset;
  return b;
}

// Commands -------------------------------------------------------------------------------------

bool StrategyPlanModel::startAndCount(JixStrategyGame game, JixStrategyKind kind, const JixStrategySettings& settings) {
  // The tick advances only when the store accepts the start; a refused start changes nothing.
  if (!store_.start(game, kind, settings)) return false;
  ++activationTick_;
  notify();
  return true;
}

bool StrategyPlanModel::startGuard() {
  if (!validGuard()) return false;
  return startAndCount(selectedGame(), JixStrategyKind::sessionGuard, guardSettings());
}

bool StrategyPlanModel::startCatalogue(JixStrategyKind kind) {
  if (!validSettings()) return false;
  return startAndCount(selectedGame(), kind, settings());
}

bool StrategyPlanModel::startSlotPlan(JixStrategyKind kind) {
  const auto card = cardSettings(kind);
  if (!card) return false;
  return startAndCount(selectedGame(), kind, *card);
}

bool StrategyPlanModel::applyPace() {
  if (!paceApplyOffered() || !validSettings()) return false;
  // Restarts the running kind with the current settings, which carry the newly chosen pace.
  return startAndCount(JixStrategyGame::baccarat, *store_.kind(), settings());
}

void StrategyPlanModel::activated() {
  ++activationTick_;
  notify();
}

void StrategyPlanModel::editDraft(SlotDraftField field, std::string text) {
  const JixStrategyGame game = selectedGame();
  // `draft()` returns a copy, so the edit is made on `next` and then stored back for the game.
  SlotStakeDraft next = draft();
  std::string* target = nullptr;
  switch (field) {
    case SlotDraftField::base: target = &next.base; break;
    case SlotDraftField::probe1: target = &next.probe1; break;
    case SlotDraftField::probe2: target = &next.probe2; break;
    case SlotDraftField::attack: target = &next.attack; break;
    case SlotDraftField::flat: target = &next.flat; break;
    case SlotDraftField::loss: target = &next.loss; break;
    case SlotDraftField::winMultiple: target = &next.winMultiple; break;
  }
  *target = std::move(text);
  slotDrafts_[game] = next;
  // The flag reflects only the latest save, so a later successful save clears an earlier failure.
  slotDraftSaveFailed_ = !SlotPlanDrafts::save(next, profileKey_, rawValue(game), defaults_);
  notify();
}

void StrategyPlanModel::stopPreviousGame() { store_.stop(); }

void StrategyPlanModel::showPlans() { setShowSymbolConditions(false); }

void StrategyPlanModel::openPlan(JixStrategyKind kind) {
  const JixStrategyGame game = selectedGame();
  // For gods war, plans other than ladder, flat tail and signals sit in the collapsed group, which
  // is expanded first so that their card exists.
  if (game == JixStrategyGame::godsWar && kind != JixStrategyKind::ladder && kind != JixStrategyKind::flatTail &&
      kind != JixStrategyKind::godsWarSignals && !morePlansExpanded_) {
    morePlansExpanded_ = true;
    notify();
  }
  // The delayed step lets the page lay out before scrolling; the timer handle is kept in
  // `openPlanTimer_`.
  openPlanTimer_ = scheduler_.after(kOpenPlanDelayMs, [this, game, kind] {
    // The user may have picked another game meanwhile; the card then belongs to no shown game.
    if (selectedGame() != game) return;
    // The target follows the card naming "strategy-card-" plus the kind's raw value.
    scrollTarget_ = "strategy-card-" + std::string(rawValue(kind));
    // The counter changes on every request, so the same target can be scrolled to again.
    ++scrollRequest_;
    notify();
  });
}

void StrategyPlanModel::openRoomPreset() {
  // Each action is optional and is called only when one was provided.
  if (actions_.openRadar) actions_.openRadar(selectedGame());
}

void StrategyPlanModel::openTailRoomFilter() {
  if (actions_.openTailRadar) actions_.openTailRadar(selectedGame());
}

// Restoring ------------------------------------------------------------------------------------

void StrategyPlanModel::restoreGuardSettings() {
  const JixStrategyGame game = selectedGame();
  const auto& running = store_.settings();
  // While a baccarat plan runs and baccarat is shown, its pace is written back to the defaults and
  // its round limit is copied.
  if (store_.game() == JixStrategyGame::baccarat && game == JixStrategyGame::baccarat && store_.enabled()) {
    (void)defaults_.setString(kPaceKey, std::string(rawValue(running.baccaratPace)));
    roundLimit_ = running.roundLimit;
  }
  // A session guard running on the selected game copies every guard value back; absent boundaries
  // become empty texts.
  if (store_.game() == game && store_.kind() == JixStrategyKind::sessionGuard) {
    roundLimit_ = running.roundLimit;
    zeroLimit_ = running.zeroLimit;
    payoutMultiple_ = running.payoutMultiple;
    guardZeroPayout_ = running.guardZeroPayout;
    guardBigWin_ = running.guardBigWin;
    const auto text = [](const std::optional<double>& boundary) {
      return boundary ? strategy_money::amount(*boundary) : std::string();
    };
    lossText_ = text(running.lossBoundary);
    profitText_ = text(running.profitBoundary);
    spendText_ = text(running.spendBoundary);
  }
}

void StrategyPlanModel::alignDraftOwner() {
  // Drafts belong to one profile; a different key clears them along with the save-failure flag.
  if (slotDraftOwner_ == profileKey_) return;
  slotDrafts_.clear();
  slotDraftSaveFailed_ = false;
  slotDraftOwner_ = profileKey_;
}

void StrategyPlanModel::restoreSlotDraft() {
  const JixStrategyGame game = selectedGame();
  // A draft already in memory wins; otherwise the stored draft is used, and if there is none, a
  // draft derived from a running ladder or flat-tail plan on this game.
  if (slotDrafts_.contains(game)) return;
  if (auto stored = SlotPlanDrafts::load(profileKey_, rawValue(game), defaults_)) {
    slotDrafts_[game] = std::move(*stored);
    return;
  }
  if (store_.game() == game &&
      (store_.kind() == JixStrategyKind::ladder || store_.kind() == JixStrategyKind::flatTail)) {
    slotDrafts_[game] = StrategyPlanRules::draftOf(store_.settings());
  }
}

}  // namespace jix::strategy
