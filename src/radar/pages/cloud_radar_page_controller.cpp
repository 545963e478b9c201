/*
 * Holds the page's presentation state and turns each user action and each store change into store
 * commands. Actions that edit the store are followed by observe, which compares a Watched snapshot
 * of the inputs with the previous one and reacts: it clears filter focus, tells the store the
 * filters changed, follows the current room again, or drops stale sheet feedback. Presentation
 * edits go through present, which emits changed only when the state really differs. The candidate
 * sheet opens in choose, is driven by recheck and confirm, and is closed only by closeSheet, which
 * hands any accepted approval to switchRoom last.
 */
#include "radar/pages/cloud_radar_page_controller.hpp"

#include <utility>

namespace jix::radar {

CloudRadarPageController::CloudRadarPageController(CloudRadarPageCommands& commands,
                                                   std::function<CloudRadarPageInputs()> read, Actions actions)
    : commands_(commands), read_(std::move(read)), actions_(std::move(actions)) {}

template <typename Change>
void CloudRadarPageController::present(Change change) {
  // Comparing a copy from before with the state after means an edit that leaves the state as it
  // was emits nothing, while each call that does change it emits once.
  const CloudRadarPresentation before = presentation_;
  change(presentation_);
  if (before != presentation_) changed.emit();
}

// Both ask read_ afresh, so they reflect the inputs at the moment of the call.
CloudRadarPageState CloudRadarPageController::state(bool compact) const {
  return CloudRadarPageModel::state(read_(), presentation_, compact);
}

CloudRadarCandidateState CloudRadarPageController::candidate() const {
  return CloudRadarCandidateState::make(read_(), presentation_);
}

CloudRadarPageController::Watched CloudRadarPageController::watch(const CloudRadarPageInputs& inputs) {
  const auto& store = inputs.store;
  Watched w;
  w.game = store.game;
  w.hasRequestedRooms = store.hasRequestedRooms;
  w.currentGame = inputs.browser.currentGame;
  // room stays empty when the companion has no current reading.
  if (inputs.companion.current) w.room = inputs.companion.current->room;
  w.connected = inputs.companion.connected;
  w.period = store.period;
  w.sort = store.sort;
  w.minimum = store.minimumReturn;
  w.maximum = store.maximumReturn;
  w.volume = store.minimumVolume;
  w.revision = store.revision();
  w.selected = store.selected;
  w.canSelectRooms = store.canSelectRooms;
  return w;
}

void CloudRadarPageController::follow() {
  // Read after the operations before it, so that a game change already counts against the new game.
  const CloudRadarPageInputs inputs = read_();
  // currentRoomNumber yields nothing unless the game window and a connected reader both show the
  // radar's game; the store is told that too.
  commands_.followCurrentRoom(currentRoomNumber(inputs), inputs.browser.currentGame);
}

void CloudRadarPageController::clearFocus() {
  present([](CloudRadarPresentation& p) { p.focusedFilter.reset(); });
}

void CloudRadarPageController::appear() {
  // The snapshot is taken before follow, so any observe that runs during follow compares against
  // it instead of returning early.
  watched_ = watch(read_());
  follow();
}

void CloudRadarPageController::disappear() {
  // Reset first, so observe calls made while the sheet closes or the room is unfollowed return at
  // once.
  watched_.reset();
  // A sheet open when the page goes goes with it, and closes like any other sheet.
  closeSheet();
  commands_.clearFollowedRoom();
}

void CloudRadarPageController::observe() {
  if (!watched_) return;  // not on screen: only the appearance starts watching
  const Watched now = watch(read_());
  const Watched before = *watched_;
  // Noted first: an operation below may publish again, and that evaluation must see only what it
  // changed itself.
  watched_ = now;

  // A game change clears focus and reports filters with the game flag set; it also counts toward
  // following again below.
  const bool gameChanged = now.game != before.game;
  if (gameChanged) {
    clearFocus();
    commands_.filtersChanged(true);
  }
  // Any change to what decides the current room, or to whether rooms were requested, triggers a
  // new follow.
  if (gameChanged || now.hasRequestedRooms != before.hasRequestedRooms || now.currentGame != before.currentGame ||
      now.room != before.room || now.connected != before.connected) {
    follow();
  }
  // Period and sort each clear focus and report a change; if both changed, the store hears
  // filtersChanged(false) twice.
  if (now.period != before.period) {
    clearFocus();
    commands_.filtersChanged(false);
  }
  if (now.sort != before.sort) {
    clearFocus();
    commands_.filtersChanged(false);
  }
  // Each edited text filter reports its own change but leaves the focused filter as it is.
  for (const bool edited :
       {now.minimum != before.minimum, now.maximum != before.maximum, now.volume != before.volume}) {
    if (edited) commands_.filtersChanged(false);
  }
  if (presentation_.candidateSheet) {
    // Open-sheet feedback is dropped when the page revision moves, when the selection moves to a
    // number other than the candidate, or when room selection becomes disallowed; a selection
    // returning to the candidate keeps it.
    const bool staleFeedback = now.revision != before.revision ||
                               (now.selected != before.selected && now.selected != presentation_.candidateNumber) ||
                               (now.canSelectRooms != before.canSelectRooms && !now.canSelectRooms);
    if (staleFeedback) present([](CloudRadarPresentation& p) { p.candidateFeedback.reset(); });
  }
}

void CloudRadarPageController::selectGame(const std::string& game) {
  clearFocus();
  commands_.setGame(game);
  // observe after the store call lets a game change report filters and follow the room again.
  observe();
}

void CloudRadarPageController::selectPeriod(const std::string& period) {
  commands_.setPeriod(period);
  observe();
}

void CloudRadarPageController::selectSort(const std::string& sort) {
  commands_.setSort(sort);
  observe();
}

void CloudRadarPageController::chooseFreshSort() {
  clearFocus();
  commands_.setSort(std::string(CloudRadarFreshSortButtonState::kFresh));
  observe();
}

void CloudRadarPageController::editFilter(CloudRadarFilterField field, const std::string& text) {
  switch (field) {
    case CloudRadarFilterField::minimum: commands_.setMinimumReturn(text); break;
    case CloudRadarFilterField::maximum: commands_.setMaximumReturn(text); break;
    case CloudRadarFilterField::volume: commands_.setMinimumVolume(text); break;
  }
  observe();
}

void CloudRadarPageController::focusFilter(std::optional<CloudRadarFilterField> field) {
  present([&](CloudRadarPresentation& p) { p.focusedFilter = field; });
}

void CloudRadarPageController::toggleFilters() {
  clearFocus();
  present([](CloudRadarPresentation& p) { p.filtersExpanded = !p.filtersExpanded; });
}

void CloudRadarPageController::clearFilters() {
  clearFocus();
  // Observing after each setter compares each cleared field on its own, so each one that was not
  // already empty reports its own change.
  commands_.setMinimumReturn("");
  observe();
  commands_.setMaximumReturn("");
  observe();
  commands_.setMinimumVolume("");
  observe();
}

void CloudRadarPageController::turnPage(std::int64_t delta) {
  clearFocus();
  commands_.turnPage(delta);
}

void CloudRadarPageController::readAllRooms() {
  clearFocus();
  commands_.readAllRooms();
}

void CloudRadarPageController::refreshFollowedRoom() { commands_.refreshFollowedRoom(); }

void CloudRadarPageController::openGame() {
  clearFocus();
  if (actions_.openGame) actions_.openGame();
}

void CloudRadarPageController::backToGameRadar() {
  if (actions_.backToGameRadar) actions_.backToGameRadar();
}

void CloudRadarPageController::choose(const std::string& number) {
  clearFocus();
  commands_.choose(number);
  const CloudRadarPageInputs inputs = read_();
  // The sheet opens only if the store actually took this selection; otherwise the presentation
  // stays as it was.
  if (inputs.store.selected != number) return;
  present([&](CloudRadarPresentation& p) {
    // The candidate is pinned to the game and page revision of this moment; confirm asks for
    // approval against exactly these.
    p.candidateNumber = number;
    p.candidateGame = inputs.store.game;
    p.candidateRevision = inputs.store.revision();
    p.candidateFeedback.reset();
    p.acceptedSwitch.reset();
    p.candidateSheet = true;
  });
}

void CloudRadarPageController::recheck() {
  const auto& p = presentation_;
  std::optional<std::string> revision;
  // Without a candidate number and game the store is not asked, and the refused feedback is shown.
  if (p.candidateNumber && p.candidateGame) revision = commands_.recheckCandidate(*p.candidateNumber, *p.candidateGame);
  present([&](CloudRadarPresentation& state) {
    // A successful recheck moves the candidate to the new revision, so a later confirm approves
    // against it.
    if (revision) state.candidateRevision = revision;
    state.candidateFeedback = std::string(revision ? CloudRadarCandidateState::kRecheckedFeedback
                                                   : CloudRadarCandidateState::kRecheckRefusedFeedback);
  });
}

void CloudRadarPageController::confirm() {
  const auto& p = presentation_;
  std::optional<JixRoomSwitchApproval> approval;
  if (p.candidateNumber && p.candidateGame && p.candidateRevision) {
    approval = commands_.approve(*p.candidateNumber, *p.candidateGame, *p.candidateRevision);
  }
  // A refusal keeps the sheet open with feedback, so the user can recheck and confirm again.
  if (!approval) {
    present([](CloudRadarPresentation& state) {
      state.candidateFeedback = std::string(CloudRadarCandidateState::kApprovalRefusedFeedback);
    });
    return;
  }
  // The approval is kept in the presentation so that closeSheet can hand it over.
  present([&](CloudRadarPresentation& state) { state.acceptedSwitch = approval; });
  closeSheet();
}

void CloudRadarPageController::cancelCandidate() {
  commands_.cancel();
  closeSheet();
}

void CloudRadarPageController::goToGame() {
  closeSheet();
  if (actions_.openGame) actions_.openGame();
}

void CloudRadarPageController::dismissSheet() { closeSheet(); }

void CloudRadarPageController::closeSheet() {
  // Without an open sheet this does nothing, so a repeated close has no effect.
  if (!presentation_.candidateSheet) return;
  // The approval is taken before anything else, so that a second close finds none to hand over.
  std::optional<JixRoomSwitchApproval> approval;
  present([&](CloudRadarPresentation& p) {
    p.candidateSheet = false;
    approval = std::exchange(p.acceptedSwitch, std::nullopt);
  });
  // The store's cancel runs after the sheet is hidden and before the candidate fields are cleared.
  commands_.cancel();
  present([](CloudRadarPresentation& p) {
    p.candidateNumber.reset();
    p.candidateGame.reset();
    p.candidateRevision.reset();
    p.candidateFeedback.reset();
  });
  // The switch runs last, once the store and presentation are settled; after cancel or dismiss
  // acceptedSwitch is empty, because choose resets it, so no switch follows.
  if (approval && actions_.switchRoom) actions_.switchRoom(*approval);
}

}  // namespace jix::radar
