/*
 * Builds the game dock's header and body from a flat CompanionDockFacts snapshot.
 * CompanionDockController::facts reads every store's state from the BrowserSession into that
 * struct. CompanionDockModel's static functions then turn the facts into text, colours, tabs and
 * content kinds without touching the session. The controller also keeps the selected page, reacts
 * to game and guide-focus changes, and aligns the cloud radar to the detected game. Its tick
 * refreshes each store's clock and runs the T9 recovery and reader reconnect checks in that order.
 */
#include "slots/pages/companion_dock_model.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/browser_session.hpp"
#include "browser/jix_dock_sizing.hpp"
#include "slots/stores/game_companion_store.hpp"
#include "slots/stores/room_scout_store.hpp"
#include "slots/stores/rsg_round_store.hpp"
#include "slots/stores/rsg_source_policy.hpp"
#include "strategy/engine/jix_strategy_game.hpp"
#include "strategy/engine/jix_strategy_store.hpp"
#include "symbols/slot_symbol_store.hpp"
#include "workspace/jix_game_brand.hpp"

namespace jix::slots {

namespace {

// Detected game names that give the dock its baccarat layout, matched by exact equality.
constexpr std::array<std::string_view, 3> kBaccaratGames{"T9-Baccarat", "DG-Baccarat", "MT-Baccarat"};
// Games whose companion save failures, other-game incomplete counts and latched review are
// reported. Other games that are not RSG games still get a current incomplete count from the
// companion store.
constexpr std::array<std::string_view, 2> kCompanionGames{"egyptian-mythology", "golden-seth"};
constexpr std::string_view kT9Game = "T9-Baccarat";
// Index of the baccarat plan tab. Slot games have only four tabs, so pageAfterGameChange sends
// this page back to 0 for any non-baccarat game.
constexpr int kBaccaratPlanTab = 4;

bool isCompanionGame(const std::string& game) {
  return std::find(kCompanionGames.begin(), kCompanionGames.end(), game) != kCompanionGames.end();
}

// Collects the keys of any map-like table whose elements destructure into a key and a value.
JixRadarRouting::GameSet keysOf(const auto& table) {
  JixRadarRouting::GameSet games;
  for (const auto& [game, value] : table) games.insert(game);
  return games;
}

// Built once, on the first call, from RsgSourcePolicy's profile table.
const JixRadarRouting::GameSet& rsgGames() {
  static const auto games = keysOf(RsgSourcePolicy::profiles());
  return games;
}

// Built once, on the first call, from the cloud radar's title table.
const JixRadarRouting::GameSet& cloudGames() {
  static const auto games = keysOf(radar::CloudRadarStore::titles());
  return games;
}

// The base sentence of the header for a slot game (or a game no ledger knows).
std::string slotStatus(const CompanionDockFacts& facts) {
  const auto& snapshot = facts.snapshot;
  const bool inReview = snapshot.phase == JixCycleVisualPhase::review;
  // A symbol alert counts only while the dock is active; otherwise alert stays empty.
  const auto& alert = facts.isActive ? facts.symbolAlertDetail : std::nullopt;
  // The checks run in priority order: an unsaved ledger outranks every other message, then a
  // symbol dock warning, then the review state.
  if (facts.rsgSaveFailed && facts.rsgGame) return "紀錄未儲存";
  if (facts.companionSaveFailed && facts.companionGame) return "紀錄未儲存";
  if (facts.symbolTitle && facts.symbolDockWarning) return *facts.symbolDockWarning;
  // During review the first match applies: a previous game's pending review, then a board
  // conflict, then a met alert, and otherwise the plain review line.
  if (inReview) {
    if (facts.previousReviewBlocksCurrent) return "前一遊戲待核對 · 紀錄暫停";
    if (facts.symbolBoardConflict) return "本輪待核對 · 圖案提醒暫停";
    if (alert) return "本輪待核對 · 圖案達標";
    return "本輪待核對";
  }
  if (facts.symbolBoardConflict) return "盤面待核對 · 圖案提醒暫停";
  if (alert) {
    // The alert detail follows the fixed prefix, and the connection suffix is added unless the
    // snapshot is both connected and ledger-ready.
    std::string text = "圖案達標 · " + *alert;
    if (!(snapshot.connected && snapshot.ledgerReady)) text += " · 紀錄待連線";
    return text;
  }
  if (!snapshot.connected) {
    // When disconnected, a fresh symbol status still shows with the connection suffix. Otherwise
    // the text depends only on whether the phase is unsupported.
    if (facts.symbolCompactStatus && facts.symbolFresh) return *facts.symbolCompactStatus + " · 紀錄待連線";
    return snapshot.phase == JixCycleVisualPhase::unsupported ? "此版本尚未支援" : "已辨識・等待遊戲資料";
  }
  if (!snapshot.ledgerReady) return "畫面已同步・紀錄待連線";
  // The strategy headline replaces the status only when a strategy runs on this game and its
  // result is a notice.
  if (facts.strategyMatches && facts.strategyNotice) return facts.strategyHeadline;
  if (facts.symbolCompactStatus) return *facts.symbolCompactStatus;
  // Falls back to the snapshot's own phase title.
  return snapshot.phaseTitle();
}

std::string baseStatus(const CompanionDockFacts& facts) {
  // A busy or uncertain T9 switch comes first and a room switch second, so a switch in progress is
  // never hidden by game status.
  if (facts.t9SwitchBusy || facts.t9SwitchUncertain) return facts.t9SwitchHeadline;
  if (facts.roomSwitchBusy || facts.roomSwitchUncertain) return facts.roomSwitchHeadline;
  if (facts.baccaratGame()) {
    // Baccarat checks run in order: no table, then the store's own status when connected, then a
    // reconnect line whose wording depends on whether the platform is T9.
    if (!facts.baccaratHasTable) return "請進入百家樂牌桌";
    if (facts.baccaratConnected) return facts.baccaratStatusText;
    return facts.baccaratPlatformT9 ? "牌桌同步中・正在嘗試重連" : "連線暫停・等待遊戲資料";
  }
  if (facts.detectedGame) return slotStatus(facts);
  return facts.detectingGame ? "正在辨識遊戲" : "開啟遊戲後自動辨識";
}

// The first title source that knows the game wins, in order: baccarat platform, RSG profile,
// companion profile, symbol profile.
std::string title(const CompanionDockFacts& facts) {
  if (!facts.detectedGame) return facts.detectingGame ? "辨識遊戲中" : "JIX";
  if (facts.baccaratGame()) return facts.baccaratPlatformTitle;
  if (facts.rsgTitle) return *facts.rsgTitle;
  if (facts.companionTitle) return *facts.companionTitle;
  if (facts.symbolTitle) return *facts.symbolTitle;
  return "等待遊戲";
}

}  // namespace

bool CompanionDockFacts::baccaratGame() const { return CompanionDockModel::isBaccaratGame(detectedGame); }

// An absent game is never baccarat.
bool CompanionDockModel::isBaccaratGame(const std::optional<std::string>& game) {
  return game && std::find(kBaccaratGames.begin(), kBaccaratGames.end(), *game) != kBaccaratGames.end();
}

std::string CompanionDockModel::headerStatus(const CompanionDockFacts& facts) {
  std::string status = baseStatus(facts);
  // A round under review already says so; counting it again would repeat the sentence.
  if (facts.snapshot.phase == JixCycleVisualPhase::review) return status;
  // This game's count takes precedence, and the other-games notice appears only when this game has
  // none. Example: 2 here and 5 elsewhere appends the count 2 only.
  if (facts.currentIncompleteCount >= 1) {
    status += " · " + std::to_string(facts.currentIncompleteCount) + " 筆待核對";
  } else if (facts.otherIncompleteCount != 0) {
    status += " · 其他遊戲待核對";
  }
  return status;
}

CompanionStatusColour CompanionDockModel::statusColour(const CompanionDockFacts& facts) {
  // A running room switch or an active alert gives gold. Orange needs a strategy notice for this
  // game while its feed (baccarat store or snapshot) is connected; everything else is secondary.
  if (facts.roomSwitchBusy) return CompanionStatusColour::gold;
  if (facts.isActive && facts.detectedGame && facts.symbolAlertDetail) return CompanionStatusColour::gold;
  if (facts.strategyMatches && facts.strategyNotice) {
    const bool live = facts.baccaratGame() ? facts.baccaratConnected : facts.snapshot.connected;
    return live ? CompanionStatusColour::orange : CompanionStatusColour::secondary;
  }
  return CompanionStatusColour::secondary;
}

bool CompanionDockModel::showsRoomSwitch(const CompanionDockFacts& facts) {
  if (facts.roomSwitchIdle) return false;
  if (facts.roomSwitchBusy || facts.roomSwitchUncertain || !facts.roomSwitchApprovalGame) return true;
  // An approval for another game stays hidden while the dock shows a different game.
  return facts.roomSwitchApprovalGame == facts.snapshot.game;
}

CompanionDockHeader CompanionDockModel::header(const CompanionDockFacts& facts) {
  CompanionDockHeader header;
  const bool baccarat = facts.baccaratGame();
  // The pulse follows the baccarat store for baccarat games and the visual snapshot otherwise. Its
  // event id is the last baccarat round or the snapshot's latest event.
  header.pulseActive = baccarat ? facts.baccaratConnected : facts.snapshot.connected;
  if (baccarat) {
    header.pulseEvent = facts.baccaratLastRound;
  } else if (const auto* latest = facts.snapshot.latest()) {
    header.pulseEvent = latest->id;
  }
  // The logo shows only outside the side layout, and only for games JixGameBrand knows.
  if (!facts.side && facts.detectedGame && JixGameBrand::find(*facts.detectedGame)) {
    header.logoGame = facts.detectedGame;
  }
  header.title = title(facts);
  // Example: room 12 on a slot snapshot gives #12. Baccarat never shows a room number.
  if (!baccarat && facts.detectedGame && facts.snapshot.room) header.roomNumber = "#" + *facts.snapshot.room;
  header.roomInTitleRow = !facts.side;
  const bool alert = facts.isActive && facts.detectedGame && facts.symbolAlertDetail;
  header.showsAlertBadge = alert;
  header.status = headerStatus(facts);
  header.statusColour = statusColour(facts);
  header.expanded = facts.expanded;
  header.toggleLabel = facts.expanded ? "收合輔助列" : "展開輔助列";
  header.chevron = facts.expanded ? "chevron.down" : "chevron.up";
  header.toggleValue = header.status;
  // The alert detail is appended only when the status text does not already contain it, which it
  // does when slotStatus chose the alert line.
  if (alert && header.status.find(*facts.symbolAlertDetail) == std::string::npos) {
    header.toggleValue += "；圖案達標，" + *facts.symbolAlertDetail;
  }
  // Quick stop shows for a strategy running on this game, or for an enabled strategy before any
  // game is detected.
  header.showsQuickStop = facts.strategyMatches || (facts.strategyEnabled && !facts.detectedGame);
  header.showsGuideStop = baccarat && facts.baccaratGuideOrPlan;
  header.showsQuickStrategy = !baccarat;
  if (CompanionDockModel::showsRoomSwitch(facts)) {
    CompanionSwitchRow row{.spinner = facts.roomSwitchBusy, .icon = {}, .text = facts.roomSwitchDetail};
    // A spinner row carries no icon. A settled row shows a check when the switch completed and an
    // info icon otherwise.
    if (!row.spinner) row.icon = facts.roomSwitchCompleted ? "checkmark.circle.fill" : "info.circle";
    header.roomSwitchRow = row;
  }
  // The T9 row needs the switch to report itself visible, and then either the switch must be busy
  // or uncertain, or the dock must show a baccarat game.
  if (facts.t9SwitchStatusVisible && (facts.t9SwitchBusy || facts.t9SwitchUncertain || baccarat)) {
    CompanionSwitchRow row{
        .spinner = facts.t9SwitchBusy, .icon = {}, .text = facts.t9SwitchHeadline + " · " + facts.t9SwitchDetail};
    if (!row.spinner) row.icon = "info.circle";
    header.t9SwitchRow = row;
  }
  return header;
}

CompanionDockBody CompanionDockModel::body(const CompanionDockFacts& facts, double availableHeight) {
  CompanionDockBody body;
  const bool isBaccarat = facts.baccaratGame();
  // Height is computed whether or not the dock is expanded, but tabs are built only when it is.
  body.contentHeight = JixDockSizing::contentHeight(availableHeight, false, isBaccarat, facts.page, facts.side);
  if (facts.expanded) {
    struct TabText {
      const char* title;
      const char* icon;
    };
    static constexpr std::array<TabText, 5> kBaccaratTabs{{{"即時", "waveform.path"},
                                                           {"雷達", "scope"},
                                                           {"紀錄", "chart.xyaxis.line"},
                                                           {"機率", "chart.bar.xaxis"},
                                                           {"計畫", "target"}}};
    static constexpr std::array<TabText, 4> kSlotTabs{
        {{"即時", "waveform.path"}, {"選房", "scope"}, {"紀錄", "chart.xyaxis.line"}, {"打法", "bolt.shield"}}};
    // Tab ids are positional, from game-dock-tab-0 onward, and the tab whose index equals
    // facts.page is selected. A page past the end of the list selects none.
    const auto add = [&](const auto& tabs) {
      for (std::size_t index = 0; index < tabs.size(); ++index) {
        body.tabs.push_back({.title = tabs[index].title,
                             .icon = tabs[index].icon,
                             .id = "game-dock-tab-" + std::to_string(index),
                             .selected = static_cast<int>(index) == facts.page});
      }
    };
    if (isBaccarat) {
      add(kBaccaratTabs);
    } else {
      add(kSlotTabs);
    }
  }
  using enum CompanionDockContent;
  // Baccarat uses one content kind for every page. For slots, pages 0 to 2 map directly and any
  // other page, including 3, shows plans.
  if (isBaccarat) {
    body.content = baccarat;
  } else if (facts.page == 0) {
    body.content = live;
  } else if (facts.page == 1) {
    // Page 1 follows the room destination that facts took from JixRadarRouting::dockDestination.
    switch (facts.roomDestination) {
      case JixDockRoomDestination::cloud: body.content = cloudRooms; break;
      case JixDockRoomDestination::rsg: body.content = rsgNotice; break;
      case JixDockRoomDestination::waiting: body.content = roomsWaiting; break;
      case JixDockRoomDestination::unsupported: body.content = roomsUnsupported; break;
    }
  } else if (facts.page == 2) {
    body.content = history;
  } else {
    body.content = plans;
  }
  return body;
}

CompanionDockCloudUpdate CompanionDockModel::cloudUpdate(const CompanionDockFacts& facts,
                                                         const std::string& radarGame) {
  CompanionDockCloudUpdate update;
  const auto& game = facts.detectedGame;
  // The radar learns its game only from the dock's own rooms tab of a cloud game, and never
  // leaves a game because the dock shows something else.
  if (JixRadarRouting::shouldAlignDock(facts.isActive, facts.expanded, facts.page, facts.roomDestination) && game &&
      radar::CloudRadarStore::titles().contains(*game) && radarGame != *game) {
    update.alignGame = *game;
  }
  // The dock radar counts as visible only for an active, expanded dock on page 1 whose facts say
  // the game uses cloud rooms.
  update.dockRadarVisible = facts.isActive && facts.expanded && facts.page == 1 && facts.usesCloudRooms();
  return update;
}

std::optional<std::string> CompanionDockModel::dashboardCandidate(const CompanionDockFacts& facts) {
  const auto& game = facts.snapshot.game;
  // The radar's confirmed candidate is offered only when the radar is on the snapshot's game and
  // is not stale.
  if (!game || facts.radarGame != *game || facts.radarStale) return std::nullopt;
  return facts.radarConfirmed;
}

int CompanionDockModel::pageAfterGameChange(int page, const std::optional<std::string>& game) {
  // Example: leaving baccarat while on page 4 gives 0, page 2 stays 2, and moving to a baccarat
  // game keeps any page.
  return !isBaccaratGame(game) && page == kBaccaratPlanTab ? 0 : page;
}

// The radar callback captures the session by reference, and session_ is a reference too, so the
// session must outlive the controller. The last game and guide focus start at their current
// values, so the first change checks report nothing.
CompanionDockController::CompanionDockController(BrowserSession& session)
    : setDockRadarVisible([&session](bool shown) { session.cloudRadar().setDockRadarVisible(shown); }),
      session_(session),
      lastGame_(session.detectedGame()),
      lastGuideFocus_(session.baccarat().guideFocusRequest()) {}

CompanionDockFacts CompanionDockController::facts(bool isActive, bool side, bool expanded) const {
  CompanionDockFacts facts;
  const auto& game = session_.detectedGame();
  facts.detectedGame = game;
  // The game counts as being detected while a game window exists but no game has been recognised
  // yet.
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
  // Baccarat status text, title and last round are read only for baccarat games.
  if (CompanionDockModel::isBaccaratGame(game)) {
    facts.baccaratStatusText = baccaratStore.statusText();
    facts.baccaratPlatformTitle = baccaratStore.platformTitle();
    if (!baccaratStore.records().empty()) facts.baccaratLastRound = baccaratStore.records().back().id();
  }

  const auto& companion = session_.companion();
  const auto& rsg = session_.rsgRounds();
  // The snapshot is built from companion, room and RSG state, then narrowed to the detected game.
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
    // The other-games count is the total minus this game's count, clamped at zero. Example: 7
    // overall and 3 here gives 4, while 2 overall and 3 here gives 0.
    const auto difference = [](std::int64_t all, std::int64_t current) {
      return std::max<std::int64_t>(0, all - current);
    };
    if (facts.rsgGame) {
      facts.currentIncompleteCount = rsg.incompleteCount(*game);
      facts.otherIncompleteCount = difference(rsg.incompleteCount(std::nullopt), facts.currentIncompleteCount);
      const auto latched = rsg.reviewGame();
      // A review latched on a different game blocks this one only while the RSG store is in its
      // review phase.
      facts.previousReviewBlocksCurrent = latched && *latched != *game && rsg.phase() == "review";
    } else {
      // Games that are not RSG games take their current count from the companion store. The
      // other-games count and review block are filled only for companion games.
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
      // The dock warning depends on whether the snapshot is in review.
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
  // The strategy's game is held as its raw string so it compares with the detected name. With no
  // strategy game and no detected game both sides are empty, so an enabled strategy then matches.
  const std::optional<std::string> strategyGame =
      strategies.game() ? std::optional<std::string>(std::string(strategy::rawValue(*strategies.game())))
                        : std::nullopt;
  facts.strategyMatches = strategies.enabled() && strategyGame == game;
  facts.strategyNotice = strategies.result().phase == strategy::JixStrategyResult::Phase::notice;
  facts.strategyHeadline = strategies.result().headline;

  facts.roomDestination = JixRadarRouting::dockDestination(game, cloudGames(), rsgGames());
  const auto& radar = session_.cloudRadar();
  facts.radarGame = radar.game();
  facts.radarStale = radar.isStale();
  facts.radarConfirmed = radar.confirmed();
  facts.canRefreshReader = canRefreshReader();
  return facts;
}

// Returns true only when the page actually changed.
bool CompanionDockController::selectPage(int page) { return std::exchange(page_, page) != page; }

void CompanionDockController::detectedGameChanged() {
  const auto& game = session_.detectedGame();
  // Repeated notifications for the same game keep the current page.
  if (game == lastGame_) return;
  lastGame_ = game;
  page_ = CompanionDockModel::pageAfterGameChange(page_, game);
}

bool CompanionDockController::guideFocusRequested() {
  const auto request = session_.baccarat().guideFocusRequest();
  // Each new guide focus request from the baccarat store is reported once and moves the dock to
  // page 0.
  if (request == lastGuideFocus_) return false;
  lastGuideFocus_ = request;
  page_ = 0;
  return true;
}

void CompanionDockController::updateDockCloud(bool isActive, bool expanded) {
  auto& radar = session_.cloudRadar();
  const auto update = CompanionDockModel::cloudUpdate(facts(isActive, false, expanded), radar.game());
  if (update.alignGame) {
    // Changing the radar game is always followed by filtersChanged(true), here and in
    // alignRadarForOpen.
    radar.setGame(*update.alignGame);
    radar.filtersChanged(true);
  }
  setDockRadarVisible(update.dockRadarVisible);
}

void CompanionDockController::alignRadarForOpen() {
  const auto& game = session_.detectedGame();
  auto& radar = session_.cloudRadar();
  // Unlike updateDockCloud, this aligns whenever a cloud game is detected, whatever page or
  // expansion the dock has.
  if (!game || !radar::CloudRadarStore::titles().contains(*game) || radar.game() == *game) return;
  radar.setGame(*game);
  radar.filtersChanged(true);
}

bool CompanionDockController::t9RecoveryActive(bool isActive) const {
  // The window's scene phase has no counterpart here beyond the game page being in front.
  return isActive && session_.detectedGame() == kT9Game;
}

void CompanionDockController::tick(std::int64_t nowMs, bool isActive) {
  // Every store's clock is refreshed before the recovery and reconnect decisions read their state.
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
  // The reconnect check weighs the time, whether T9 recovery applies, and the baccarat store's
  // recognition and connection, plus whether the reader can be refreshed.
  if (reconnect_.shouldRefresh(nowMs, active, baccaratStore.recognized(), baccaratStore.connected(),
                               canRefreshReader())) {
    refreshReader();
  }
}

void CompanionDockController::disappeared() {
  // Hides the dock radar, clears the reconnect state, and passes false to the T9 recovery tick.
  setDockRadarVisible(false);
  reconnect_.reset();
  qaT9RecoveryTick(false);
}

}  // namespace jix::slots
