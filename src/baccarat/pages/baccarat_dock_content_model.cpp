/*
 * Holds the baccarat panel's presentation state and turns each page control into a command on that
 * state or on the store. Commands that touch the panel state run through change, which copies the
 * state, mutates it and emits changed only if the copy differs, so observers hear one signal per
 * real change. The road filter lives both in the panel state and in the defaults: selectFilter
 * writes it out, and the defaults' changed signal brings writes from any panel back through
 * followStoredFilter. Building the radar page, and the filter and candidate commands, re-rank the
 * readings and update the priority selection, which confirmCandidate compares with the candidate
 * to decide whether to follow it.
 */
#include "baccarat/pages/baccarat_dock_content_model.hpp"

#include <utility>

#include "baccarat/store/baccarat_store.hpp"

namespace jix::baccarat {

BaccaratDockContentModel::BaccaratDockContentModel(BaccaratStore& store, platform::Defaults& defaults,
                                                   platform::Clock& clock, Inputs inputs)
    : store_(store), defaults_(defaults), clock_(clock), inputs_(std::move(inputs)), plan_(store, clock) {
  // A stored text that names no filter reads as `all` but is left as it is on disk.
  if (auto stored = defaults_.getString(kRoadFilterKey)) state_.roadFilterRaw = std::move(*stored);
  // Keys other than the road filter are ignored. The stored value is read again rather than taken
  // from the notice, so the notice from this panel's own write finds no difference and does
  // nothing.
  defaultsConnection_ = defaults_.changed.connect([this](std::string_view key) {
    if (key == kRoadFilterKey) followStoredFilter();
  });
}

// Pages 0 to 4 are kept as they are; anything else, such as -1 or 5, falls back to the live page.
int BaccaratDockContentModel::resolvedPage(int page) {
  return page >= kLivePage && page <= kPlanPage ? page : kLivePage;
}

// Decides on the resolved page, so an out-of-range number such as 7 counts as the live page and
// ticks.
bool BaccaratDockContentModel::redrawsEverySecond(int page) {
  const int shown = resolvedPage(page);
  return shown != kHistoryPage && shown != kPlanPage;
}

// A repeat of the current page does nothing, but the first call always goes through, even for page
// 0, because shown_ starts false. page_ keeps the raw number, so show(9) after show(0) counts as a
// change and emits, although both resolve to the live page.
void BaccaratDockContentModel::show(int page) {
  if (shown_ && page == page_) return;
  shown_ = true;
  page_ = page;
  if (resolvedPage(page) == kAnalysisPage) store_.prepareAnalysis();
  changed.emit();
}

void BaccaratDockContentModel::setNarrowDock(bool narrow) {
  // Emits only when the width crosses the narrow edge; repeated reports on the same side are
  // dropped.
  if (inputs_.layout.narrowDock == narrow) return;
  inputs_.layout.narrowDock = narrow;
  changed.emit();
}

// Relies on BaccaratPanelState's equality: a mutation that writes back the same values, such as
// setOnlyOpen(true) while it is already on, emits nothing.
void BaccaratDockContentModel::change(const std::function<void()>& mutate) {
  const BaccaratPanelState before = state_;
  mutate();
  if (state_ != before) changed.emit();
}

BaccaratLivePageState BaccaratDockContentModel::livePage() const {
  // Reads only the feedback text from the panel state; everything else comes from the store and
  // the clock.
  return BaccaratLivePageModel::build(store_, state_.feedback, now());
}

void BaccaratDockContentModel::beginGuideObservation() { store_.beginGuideObservation(); }

void BaccaratDockContentModel::pickGuideStrategy(JixBaccaratPlanStrategy strategy) {
  // Only the strategy of the store's own draft changes: the plan card's copy is refreshed only
  // while its page is drawn, and another panel may have edited the plan since.
  JixBaccaratBudgetDraft draft = store_.budgetDraft();
  // Picking the strategy that is already drafted writes nothing and emits nothing.
  if (draft.strategy == strategy) return;
  draft.strategy = strategy;
  store_.setBudgetDraft(std::move(draft));
  changed.emit();
}

// Called inside change blocks, so its update to the priority selection is part of the state
// compared there.
void BaccaratDockContentModel::refreshPriority() {
  const BaccaratRoadFilter filter = state_.roadFilter();
  const auto ranked =
      BaccaratRadarPageModel::ranked(BaccaratRadarPageModel::readings(store_, state_, filter, now()), filter);
  state_.prioritySelection.update(filter, BaccaratRadarPageModel::ids(ranked));
}

// The clock is read once so that the readings and the built page share one instant, and the
// readings are reused for the build instead of being computed again. The selection is updated
// outside change, so building the page emits nothing.
BaccaratRadarPageState BaccaratDockContentModel::radarPage() {
  const std::int64_t at = now();
  const BaccaratRoadFilter filter = state_.roadFilter();
  const auto readings = BaccaratRadarPageModel::readings(store_, state_, filter, at);
  state_.prioritySelection.update(filter,
                                  BaccaratRadarPageModel::ids(BaccaratRadarPageModel::ranked(readings, filter)));
  return BaccaratRadarPageModel::build(store_, state_, inputs_.layout, at, readings);
}

BaccaratHistoryPageState BaccaratDockContentModel::historyPage() const {
  return BaccaratHistoryPageModel::build(store_, state_.historyLimit);
}

BaccaratAnalysisPageState BaccaratDockContentModel::analysisPage() const {
  return BaccaratAnalysisPageModel::build(store_);
}

// Without a candidate there is no sheet. The stage-switch flag, captured at pick time, chooses
// between the switch wording and the candidate-only wording, and the switch wording is itself
// split on whether the store has video.
std::optional<BaccaratCandidateSheetState> BaccaratDockContentModel::candidateSheet() const {
  if (!state_.candidate) return std::nullopt;
  const BaccaratRadarCandidate& candidate = *state_.candidate;
  BaccaratCandidateSheetState sheet;
  if (state_.candidateStageSwitch) {
    sheet.title = store_.features().video ? "確認切換桌台？" : "測試切換桌台？";
    sheet.confirmTitle = "確認切桌";
  } else {
    sheet.title = "設為候選桌台？";
    sheet.confirmTitle = "確認候選";
  }
  // The message is the table and round line, then three lines from the match when the candidate
  // carries one, then one closing line chosen by the same two conditions as the title.
  sheet.message = store_.tableTitle(candidate.tableID) + " 桌 · 局號 " + candidate.roundID + "\n";
  if (candidate.match) {
    sheet.message +=
        candidate.match->title() + "\n" + candidate.match->direction() + "\n" + candidate.match->reason() + "\n";
  }
  if (state_.candidateStageSwitch) {
    sheet.message += store_.features().video ? "確認後切換桌台，不會下注。" : "無現金測試站：確認後切桌，不會下注。";
  } else {
    sheet.message += "確認只儲存候選，請在遊戲內自行切桌。";
  }
  return sheet;
}

void BaccaratDockContentModel::selectFilter(BaccaratRoadFilter filter) {
  const std::string raw(platform::rawValue(filter));
  // differs must be taken before the change, because afterwards the raw text always equals the new
  // one. Reselecting the current filter still clears the feedback, so it emits only if there was
  // feedback to clear, and it writes nothing to the defaults.
  const bool differs = state_.roadFilterRaw != raw;
  change([&] {
    state_.roadFilterRaw = raw;
    state_.feedback.clear();
    refreshPriority();
  });
  // Stored after this panel changed, so that the notice finds it already following; a failed
  // write keeps the choice for this panel alone.
  if (differs) defaults_.setString(kRoadFilterKey, raw);
}

void BaccaratDockContentModel::followStoredFilter() {
  // A missing stored value reads as the all filter. Unlike selectFilter, following a stored filter
  // leaves the feedback as it is.
  std::string raw =
      defaults_.getString(kRoadFilterKey).value_or(std::string(platform::rawValue(BaccaratRoadFilter::all)));
  if (raw == state_.roadFilterRaw) return;
  change([&] {
    state_.roadFilterRaw = std::move(raw);
    refreshPriority();
  });
}

// Setting the flag to its current value emits nothing.
void BaccaratDockContentModel::setOnlyOpen(bool on) {
  change([&] { state_.onlyOpen = on; });
}

void BaccaratDockContentModel::setOnlyCompleteModels(bool on) {
  change([&] { state_.onlyCompleteModels = on; });
}

void BaccaratDockContentModel::toggleShowAllTables() {
  change([&] { state_.showAllTables = !state_.showAllTables; });
}

// Ranks afresh at the current time, so the selection advances over the ranking as it is now, not
// as it was last drawn.
void BaccaratDockContentModel::advancePriority() {
  change([&] {
    const BaccaratRoadFilter filter = state_.roadFilter();
    const auto ranked =
        BaccaratRadarPageModel::ranked(BaccaratRadarPageModel::readings(store_, state_, filter, now()), filter);
    state_.prioritySelection.advance(filter, BaccaratRadarPageModel::ids(ranked));
  });
}

// Goes straight to the store: a preview touches no panel state and emits nothing here.
void BaccaratDockContentModel::preview(std::int64_t tableID) { store_.view(tableID); }

// The stage-switch mode is captured at pick time and is used by both the sheet and the confirm. A
// table the store no longer offers as a candidate leaves candidate empty and sets feedback asking
// for a new pick, so no sheet appears.
void BaccaratDockContentModel::pick(std::int64_t tableID) {
  change([&] {
    state_.candidateStageSwitch = store_.qaStageSwitchMode();
    state_.candidate = store_.radarCandidate(tableID, state_.roadFilter());
    state_.feedback = state_.candidate ? "" : "牌局已更新，請重新選擇。";
  });
}

void BaccaratDockContentModel::cancelCandidate() {
  change([&] { state_.candidate.reset(); });
}

// Does nothing when no candidate is pending. The candidate is copied first because the change
// below resets state_.candidate.
void BaccaratDockContentModel::confirmCandidate() {
  if (!state_.candidate) return;
  const BaccaratRadarCandidate candidate = *state_.candidate;
  const std::string title = store_.tableTitle(candidate.tableID);
  bool started = false;
  bool confirmed = false;
  std::string feedback;
  // In stage-switch mode there are three outcomes. If the game is already at that table, only
  // feedback is set. If the switch is available and the navigate hook exists and accepts, a switch
  // is started. Otherwise the user is asked to confirm again. Outside that mode, the store
  // confirms and saves the candidate.
  if (state_.candidateStageSwitch) {
    if (store_.activeTableID() == candidate.tableID) {
      feedback = "遊戲目前就在 " + title + " 桌。";
    } else if (store_.qaStageSwitchAvailable() && store_.qaNavigate && store_.qaNavigate(candidate)) {
      started = true;
    } else {
      feedback = "桌況或連線已更新，請重新確認。";
    }
  } else if (store_.confirmRadarCandidate(candidate)) {
    confirmed = true;
    feedback = "候選 " + title + " 桌已儲存，請在遊戲內自行切桌。";
  } else {
    feedback = "牌局或牌型已更新，請重新確認。";
  }
  // One change covers the feedback, the cleared candidate and the followed pattern, so observers
  // hear a single emit. A failed confirm leaves followed as it was.
  change([&] {
    state_.feedback = feedback;
    state_.candidate.reset();
    if (started || confirmed) {
      // Only the recommended table is followed: a table taken from an ordinary card says nothing
      // about the recommendation, which must not then ask to be found again.
      refreshPriority();
      // The priority is refreshed before the comparison, so the recommendation is the one ranked
      // at this moment.
      const BaccaratPrioritySelection& recommended = state_.prioritySelection;
      if (recommended.filter == candidate.filter && recommended.tableID == candidate.tableID) {
        // started records whether the follow came from a stage switch rather than from a saved
        // candidate.
        state_.followed = BaccaratFollowedPattern{candidate, started};
      } else {
        state_.followed.reset();
      }
    }
  });
  // These run after the change has emitted, so observers already see the sheet closed when the
  // guide focus is requested and the host is told.
  if (started) {
    // The live page returns to its guide card, then the host moves to the game.
    store_.requestGuideFocus();
    if (inputs_.didStartStageSwitch) inputs_.didStartStageSwitch();
  }
}

void BaccaratDockContentModel::followGame() { store_.followGame(); }

void BaccaratDockContentModel::acknowledgeSwitch() {
  // A missing acknowledge hook counts as a failed acknowledgement and gives the check-the-game
  // feedback.
  const bool acknowledged = store_.qaAcknowledge && store_.qaAcknowledge();
  change([&] { state_.feedback = acknowledged ? "已核對，可以重新選桌。" : "桌號或連線已改變，請先回遊戲核對。"; });
}

void BaccaratDockContentModel::clearCandidate() {
  // The store's candidate is cleared first; the panel then drops its feedback and its followed
  // pattern in one change.
  store_.clearCandidate();
  change([&] {
    state_.feedback.clear();
    state_.followed.reset();
  });
}

void BaccaratDockContentModel::requestPage(int page) const {
  // Without the host's hook the request is dropped.
  if (inputs_.pageRequested) inputs_.pageRequested(page);
}

void BaccaratDockContentModel::showMoreHistory() {
  // The next limit comes from the history page model; the command emits only if that limit differs
  // from the current one.
  change([&] { state_.historyLimit = BaccaratHistoryPageModel::nextLimit(state_.historyLimit); });
}

void BaccaratDockContentModel::toggleHistoryRow(const std::string& id) {
  change([&] {
    // Toggling the open id collapses it, and toggling another id moves the expansion there, so at
    // most one row is open.
    if (state_.expandedHistoryID == id) {
      state_.expandedHistoryID.reset();
    } else {
      state_.expandedHistoryID = id;
    }
  });
}

void BaccaratDockContentModel::retryHistorySave() { store_.retryHistorySave(); }

}  // namespace jix::baccarat
