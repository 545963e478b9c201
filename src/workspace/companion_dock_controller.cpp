/*
 * Turns the session's stores into the dock's facts and keeps the little state the dock owns
 * between redraws: the selected page, the last detected game, the last guide focus request and the
 * reader reconnect policy. The view calls facts on each redraw, and detectedGameChanged and
 * guideFocusRequested to notice changes. It calls updateDockCloud when a rooms input moves and
 * tick once a second. The view sets the T9 recovery and reader refresh hooks; until then they
 * refuse or do nothing.
 */
#include "workspace/companion_dock_controller.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "app/browser_session.hpp"
#include "radar/store/cloud_radar_store.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/room_scout_store.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/rsg_source_policy.hpp"
#include "strategy/store/jix_strategy_game.hpp"
#include "strategy/store/jix_strategy_store.hpp"
#include "symbols/store/slot_symbol_store.hpp"

namespace jix::slots {

namespace {

// Slot games that get the other-games incomplete count and the review latch when they are not RSG
// games.
constexpr std::array<std::string_view, 2> kCompanionGames{"egyptian-mythology", "golden-seth"};
// The detected game id for which the T9 recovery may run.
constexpr std::string_view kT9Game = "T9-Baccarat";

bool isCompanionGame(const std::string& game) {
  return std::find(kCompanionGames.begin(), kCompanionGames.end(), game) != kCompanionGames.end();
}

// Collects the keys of any map-like table whose elements bind to a key and a value.
JixRadarRouting::GameSet keysOf(const auto& table) {
  JixRadarRouting::GameSet games;
  for (const auto& [game, value] : table) games.insert(game);
  return games;
}

// Built once on first use and reused by every facts call; cloudGames does the same with the cloud
// radar's titles.
const JixRadarRouting::GameSet& rsgGames() {
  static const auto games = keysOf(RsgSourcePolicy::profiles());
  return games;
}

const JixRadarRouting::GameSet& cloudGames() {
  static const auto games = keysOf(radar::CloudRadarStore::titles());
  return games;
}

}  // namespace

CompanionDockController::CompanionDockController(BrowserSession& session)
    : setDockRadarVisible([&session](bool shown) { session.cloudRadar().setDockRadarVisible(shown); }),
      session_(session),
      lastGame_(session.detectedGame()),
      lastGuideFocus_(session.baccarat().guideFocusRequest()) {}

// Only reads, so a redraw may call it as often as it needs. Fields inside the game branch keep
// their defaults when no game is detected.
CompanionDockFacts CompanionDockController::facts(bool isActive, bool side, bool expanded) const {
  CompanionDockFacts facts;
  const auto& game = session_.detectedGame();
  facts.detectedGame = game;
  // Detecting means a game window is open but no game has been recognised yet.
  facts.detectingGame = session_.hasGameWindow() && !game;
  facts.isActive = isActive;
  facts.side = side;
  facts.expanded = expanded;
  facts.page = page_;

  const auto& baccaratStore = session_.baccarat();
  const auto& t9 = baccaratStore.qaSwitch();
  using T9Phase = baccarat::JixT9StageSwitch::Phase;
  facts.t9SwitchBusy = t9.busy();
  facts.t9SwitchUncertain = t9.phase() == T9Phase::uncertain;
  facts.t9SwitchStatusVisible = t9.statusVisible(baccaratStore.connected(), baccaratStore.activeTableID());
  facts.t9SwitchHeadline = t9.headline();
  facts.t9SwitchDetail = t9.detail();

  const auto& roomSwitch = session_.roomSwitch();
  using SwitchPhase = radar::JixRoomSwitchStore::Phase;
  facts.roomSwitchIdle = roomSwitch.phase() == SwitchPhase::idle;
  facts.roomSwitchBusy = roomSwitch.busy();
  facts.roomSwitchUncertain = roomSwitch.phase() == SwitchPhase::uncertain;
  facts.roomSwitchCompleted = roomSwitch.phase() == SwitchPhase::completed;
  facts.roomSwitchHeadline = roomSwitch.headline();
  facts.roomSwitchDetail = roomSwitch.detail();
  if (const auto& approval = roomSwitch.approval()) facts.roomSwitchApprovalGame = approval->game;

  facts.baccaratHasTable = baccaratStore.activeTableID().has_value();
  facts.baccaratConnected = baccaratStore.connected();
  facts.baccaratPlatformT9 = baccaratStore.platform() == baccarat::JixBaccaratPlatform::t9;
  facts.baccaratGuideOrPlan = baccaratStore.guideWatching() || baccaratStore.budgetSession().has_value();
  // Baccarat status text and the last round id are taken only for a baccarat game, so a slot game
  // leaves them empty.
  if (CompanionDockModel::isBaccaratGame(game)) {
    facts.baccaratStatusText = baccaratStore.statusText();
    facts.baccaratPlatformTitle = baccaratStore.platformTitle();
    if (!baccaratStore.records().empty()) facts.baccaratLastRound = baccaratStore.records().back().id();
  }

  const auto& companion = session_.companion();
  const auto& rsg = session_.rsgRounds();
  facts.snapshot = JixGameVisualFactory::make(companion, session_.rooms(), rsg).matchingDetectedGame(game);
  facts.rsgSaveFailed = rsg.saveFailed();
  facts.companionSaveFailed = companion.saveFailed();
  if (game) {
    const auto& rsgProfiles = RsgSourcePolicy::profiles();
    const auto& companionProfiles = GameCompanionStore::profiles();
    facts.rsgGame = rsgProfiles.contains(*game);
    facts.companionGame = isCompanionGame(*game);
    if (auto found = rsgProfiles.find(*game); found != rsgProfiles.end()) facts.rsgTitle = found->second.title;
    if (auto found = companionProfiles.find(*game); found != companionProfiles.end()) {
      facts.companionTitle = found->second.title;
    }
    // Clamps at zero: with 5 incomplete rounds over all games and 7 counted for the current one,
    // the others count 0, not -2.
    const auto difference = [](std::int64_t all, std::int64_t current) {
      return std::max<std::int64_t>(0, all - current);
    };
    if (facts.rsgGame) {
      facts.currentIncompleteCount = rsg.incompleteCount(*game);
      // nullopt asks for the count over all games; taking away the current game's count leaves the
      // other games' count.
      facts.otherIncompleteCount = difference(rsg.incompleteCount(std::nullopt), facts.currentIncompleteCount);
      const auto latched = rsg.reviewGame();
      // A review still latched for a different game blocks this one. For example, a latch on game
      // A while B is detected, with the phase at review, sets the flag.
      facts.previousReviewBlocksCurrent = latched && *latched != *game && rsg.phase() == "review";
    } else {
      // A game outside the RSG policy takes its current count from the companion store even when
      // it is not a companion game. Only companion games also get the other-games count and the
      // review latch.
      facts.currentIncompleteCount = static_cast<std::int64_t>(companion.incompleteCount(*game));
      if (facts.companionGame) {
        facts.otherIncompleteCount = difference(static_cast<std::int64_t>(companion.incompleteCount(std::nullopt)),
                                                facts.currentIncompleteCount);
        const auto latched = companion.reviewGame();
        facts.previousReviewBlocksCurrent = latched && *latched != *game && companion.state() == "review";
      }
    }

    const auto& symbols = session_.slotSymbols();
    if (auto profile = symbols.profile(*game)) {
      facts.symbolTitle = profile->title;
      facts.symbolDockWarning = symbols.dockWarning(facts.snapshot.phase == JixCycleVisualPhase::review);
    }
    facts.symbolBoardConflict = symbols.hasBoardConflict(*game);
    if (auto alert = symbols.activeAlert(*game, symbols.clock())) facts.symbolAlertDetail = alert->detail;
    facts.symbolCompactStatus = symbols.compactStatus(*game);
    facts.symbolFresh = symbols.isFresh(*game, std::nullopt);
    facts.symbolSettingsNotice = symbols.settingsNotice();
    facts.symbolRuleEnabled = symbols.configuration(*game).enabled;
    facts.symbolQuoteVisible = symbols.visibleFeatureQuote(*game, std::nullopt).has_value();
  }

  const auto& strategies = session_.strategies();
  facts.strategyEnabled = strategies.enabled();
  // The strategy's game becomes its raw string so it compares with the detected game id. Both
  // absent compare equal, but a match also needs the strategy enabled.
  const std::optional<std::string> strategyGame =
      strategies.game() ? std::optional<std::string>(std::string(strategy::rawValue(*strategies.game())))
                        : std::nullopt;
  facts.strategyMatches = strategies.enabled() && strategyGame == game;
  facts.strategyNotice = strategies.result().phase == strategy::JixStrategyResult::Phase::notice;
  facts.strategyHeadline = strategies.result().headline;

  // Where the rooms tab should send the user, chosen by checking the detected game against the
  // cloud and RSG game sets.
  facts.roomDestination = JixRadarRouting::dockDestination(game, cloudGames(), rsgGames());
  const auto& radar = session_.cloudRadar();
  facts.radarGame = radar.game();
  facts.radarStale = radar.isStale();
  facts.radarConfirmed = radar.confirmed();
  facts.canRefreshReader = canRefreshReader();
  return facts;
}

// exchange stores the new page and returns the old one, so selecting the current tab again reports
// no change.
bool CompanionDockController::selectPage(int page) { return std::exchange(page_, page) != page; }

void CompanionDockController::detectedGameChanged() {
  const auto& game = session_.detectedGame();
  if (game == lastGame_) return;
  lastGame_ = game;
  // The model picks the page that fits the new game; with no game change the page stays put.
  page_ = CompanionDockModel::pageAfterGameChange(page_, game);
}

bool CompanionDockController::guideFocusRequested() {
  const auto request = session_.baccarat().guideFocusRequest();
  // A new value of the store's request, seen once, moves the dock to its first page; repeating the
  // call with the same value returns false.
  if (request == lastGuideFocus_) return false;
  lastGuideFocus_ = request;
  page_ = 0;
  return true;
}

void CompanionDockController::updateDockCloud(bool isActive, bool expanded) {
  auto& radar = session_.cloudRadar();
  // Facts are read with side false. The model may ask to align the radar's game, which is followed
  // by a refilter, and it gives whether the dock shows the radar.
  const auto update = CompanionDockModel::cloudUpdate(facts(isActive, false, expanded), radar.game());
  if (update.alignGame) {
    radar.setGame(*update.alignGame);
    radar.filtersChanged(true);
  }
  setDockRadarVisible(update.dockRadarVisible);
}

void CompanionDockController::alignRadarForOpen() {
  const auto& game = session_.detectedGame();
  auto& radar = session_.cloudRadar();
  // Nothing changes for no game, a game the cloud radar has no title for, or a game it already
  // shows, so opening the radar refilters only when the game actually differs.
  if (!game || !radar::CloudRadarStore::titles().contains(*game) || radar.game() == *game) return;
  radar.setGame(*game);
  radar.filtersChanged(true);
}

bool CompanionDockController::t9RecoveryActive(bool isActive) const {
  // The window's scene phase has no counterpart here beyond the game page being in front.
  return isActive && session_.detectedGame() == kT9Game;
}

// Store clocks are refreshed first because the recovery and reconnect decisions below read the
// stores' state.
void CompanionDockController::tick(std::int64_t nowMs, bool isActive) {
  session_.companion().refreshStaleness();
  session_.rooms().refreshClock();
  session_.baccarat().refreshClock();
  session_.rsgRounds().refreshClock();
  session_.strategies().refreshClock();
  session_.slotSymbols().refreshClock();
  const bool active = t9RecoveryActive(isActive);
  // A recovery that has just started owns this second; a reader refresh now would race it.
  if (qaT9RecoveryTick(active)) return;
  const auto& baccaratStore = session_.baccarat();
  // The policy decides from the time, the recovery flag and the table's recognised and connected
  // state whether the reader is due a refresh.
  if (reconnect_.shouldRefresh(nowMs, active, baccaratStore.recognized(), baccaratStore.connected(),
                               canRefreshReader())) {
    refreshReader();
  }
}

// Passing false to the recovery hook stops it; the reconnect timing starts over when the dock next
// appears.
void CompanionDockController::disappeared() {
  setDockRadarVisible(false);
  reconnect_.reset();
  qaT9RecoveryTick(false);
}

}  // namespace jix::slots
