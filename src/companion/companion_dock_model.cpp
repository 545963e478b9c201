/*
 * Pure rules for the companion dock. From one CompanionDockFacts value it builds the header
 * (title, status sentence, colour, pulse and switch rows), the body (tab list and content choice)
 * and the cloud radar update. It also provides small helpers for the dashboard candidate and for
 * the page after a game change. Status sentences come from priority chains: baseStatus puts
 * switches and baccarat ahead of slot games, slotStatus puts save failures and symbol warnings
 * ahead of review and connection, and headerStatus appends incomplete-record counts. header reuses
 * headerStatus and statusColour, so the toggle's value matches the status shown.
 */
#include "companion/companion_dock_model.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "browser/jix_dock_sizing.hpp"
#include "kit/jix_game_brand.hpp"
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

// Games are matched by exact string equality against these three names.
constexpr std::array<std::string_view, 3> kBaccaratGames{"T9-Baccarat", "DG-Baccarat", "MT-Baccarat"};
// Index of the fifth baccarat tab ("計畫"); slot games have only four tabs (0 to 3).
constexpr int kBaccaratPlanTab = 4;

// The base sentence of the header for a slot game (or a game no ledger knows).
std::string slotStatus(const CompanionDockFacts& facts) {
  const auto& snapshot = facts.snapshot;
  const bool inReview = snapshot.phase == JixCycleVisualPhase::review;
  // A symbol alert counts only while the dock is active; when inactive it is treated as no alert.
  const auto& alert = facts.isActive ? facts.symbolAlertDetail : std::nullopt;
  // A save failure outranks every other sentence, but only when the failing ledger is the one that
  // covers this game.
  if (facts.rsgSaveFailed && facts.rsgGame) return "紀錄未儲存";
  if (facts.companionSaveFailed && facts.companionGame) return "紀錄未儲存";
  // A symbol warning needs the watcher to know the game, which symbolTitle being present marks.
  if (facts.symbolTitle && facts.symbolDockWarning) return *facts.symbolDockWarning;
  // In review, a blocking earlier review comes first, then a board conflict, then an active alert.
  if (inReview) {
    if (facts.previousReviewBlocksCurrent) return "前一遊戲待核對 · 紀錄暫停";
    if (facts.symbolBoardConflict) return "本輪待核對 · 圖案提醒暫停";
    if (alert) return "本輪待核對 · 圖案達標";
    return "本輪待核對";
  }
  if (facts.symbolBoardConflict) return "盤面待核對 · 圖案提醒暫停";
  if (alert) {
    std::string text = "圖案達標 · " + *alert;
    // The alert sentence gets a pending-ledger suffix unless the game is both connected and has
    // its ledger ready.
    if (!(snapshot.connected && snapshot.ledgerReady)) text += " · 紀錄待連線";
    return text;
  }
  if (!snapshot.connected) {
    // While disconnected, a fresh compact symbol status is still shown with the pending-ledger
    // suffix. Otherwise the sentence depends on whether the phase is unsupported.
    if (facts.symbolCompactStatus && facts.symbolFresh) return *facts.symbolCompactStatus + " · 紀錄待連線";
    return snapshot.phase == JixCycleVisualPhase::unsupported ? "此版本尚未支援" : "已辨識・等待遊戲資料";
  }
  if (!snapshot.ledgerReady) return "畫面已同步・紀錄待連線";
  // The plan's headline needs both a match and a notice.
  if (facts.strategyMatches && facts.strategyNotice) return facts.strategyHeadline;
  if (facts.symbolCompactStatus) return *facts.symbolCompactStatus;
  return snapshot.phaseTitle();
}

std::string baseStatus(const CompanionDockFacts& facts) {
  // A T9 switch that is busy or uncertain wins over the room switch, and either one wins over any
  // game status.
  if (facts.t9SwitchBusy || facts.t9SwitchUncertain) return facts.t9SwitchHeadline;
  if (facts.roomSwitchBusy || facts.roomSwitchUncertain) return facts.roomSwitchHeadline;
  if (facts.baccaratGame()) {
    // For baccarat the order is: no table yet, then the connected status text, then a reconnect
    // sentence for T9 or a paused sentence for other platforms.
    if (!facts.baccaratHasTable) return "請進入百家樂牌桌";
    if (facts.baccaratConnected) return facts.baccaratStatusText;
    return facts.baccaratPlatformT9 ? "牌桌同步中・正在嘗試重連" : "連線暫停・等待遊戲資料";
  }
  if (facts.detectedGame) return slotStatus(facts);
  return facts.detectingGame ? "正在辨識遊戲" : "開啟遊戲後自動辨識";
}

std::string title(const CompanionDockFacts& facts) {
  // Without a detected game the title is "辨識遊戲中" while detecting and "JIX" otherwise. The ledger
  // titles are tried in the order rsg, companion, symbol.
  if (!facts.detectedGame) return facts.detectingGame ? "辨識遊戲中" : "JIX";
  if (facts.baccaratGame()) return facts.baccaratPlatformTitle;
  if (facts.rsgTitle) return *facts.rsgTitle;
  if (facts.companionTitle) return *facts.companionTitle;
  if (facts.symbolTitle) return *facts.symbolTitle;
  return "等待遊戲";
}

}  // namespace

bool CompanionDockFacts::baccaratGame() const { return CompanionDockModel::isBaccaratGame(detectedGame); }

bool CompanionDockModel::isBaccaratGame(const std::optional<std::string>& game) {
  // An absent game is never baccarat.
  return game && std::find(kBaccaratGames.begin(), kBaccaratGames.end(), *game) != kBaccaratGames.end();
}

std::string CompanionDockModel::headerStatus(const CompanionDockFacts& facts) {
  std::string status = baseStatus(facts);
  // A round under review already says so; counting it again would repeat the sentence.
  if (facts.snapshot.phase == JixCycleVisualPhase::review) return status;
  // A current count of 2 appends " · 2 筆待核對". The other-games note is added only when the current
  // count is below 1 and the other count is nonzero.
  if (facts.currentIncompleteCount >= 1) {
    status += " · " + std::to_string(facts.currentIncompleteCount) + " 筆待核對";
  } else if (facts.otherIncompleteCount != 0) {
    status += " · 其他遊戲待核對";
  }
  return status;
}

CompanionStatusColour CompanionDockModel::statusColour(const CompanionDockFacts& facts) {
  // Order: a busy room switch is gold, an active symbol alert for a detected game is gold, and a
  // plan notice is orange only while the game is live. Everything else is secondary.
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
  return facts.roomSwitchApprovalGame == facts.snapshot.game;
}

CompanionDockHeader CompanionDockModel::header(const CompanionDockFacts& facts) {
  CompanionDockHeader header;
  const bool baccarat = facts.baccaratGame();
  // The pulse follows the baccarat connection for baccarat games and the snapshot connection
  // otherwise. Its event is the last round or the latest snapshot event id.
  header.pulseActive = baccarat ? facts.baccaratConnected : facts.snapshot.connected;
  if (baccarat) {
    header.pulseEvent = facts.baccaratLastRound;
  } else if (const auto* latest = facts.snapshot.latest()) {
    header.pulseEvent = latest->id;
  }
  // The logo is only shown below the game (not at the side) and only for a game the brand list
  // finds.
  if (!facts.side && facts.detectedGame && JixGameBrand::find(*facts.detectedGame)) {
    header.logoGame = facts.detectedGame;
  }
  header.title = title(facts);
  // A room "128" becomes "#128". There is never a room number for baccarat or when no game is
  // detected.
  if (!baccarat && facts.detectedGame && facts.snapshot.room) header.roomNumber = "#" + *facts.snapshot.room;
  header.roomInTitleRow = !facts.side;
  const bool alert = facts.isActive && facts.detectedGame && facts.symbolAlertDetail;
  header.showsAlertBadge = alert;
  header.status = headerStatus(facts);
  header.statusColour = statusColour(facts);
  header.expanded = facts.expanded;
  header.toggleLabel = facts.expanded ? "收合輔助列" : "展開輔助列";
  header.chevron = facts.expanded ? "chevron.down" : "chevron.up";
  // The toggle value starts as the status, and the alert detail is added only if the status does
  // not already contain it. A review status such as "本輪待核對 · 圖案達標" lacks the detail, so it is
  // appended.
  header.toggleValue = header.status;
  if (alert && header.status.find(*facts.symbolAlertDetail) == std::string::npos) {
    header.toggleValue += "；圖案達標，" + *facts.symbolAlertDetail;
  }
  // Quick stop shows when the plan matches, or when a plan is enabled but no game is detected yet.
  header.showsQuickStop = facts.strategyMatches || (facts.strategyEnabled && !facts.detectedGame);
  header.showsGuideStop = baccarat && facts.baccaratGuideOrPlan;
  header.showsQuickStrategy = !baccarat;
  if (CompanionDockModel::showsRoomSwitch(facts)) {
    // The switch row shows a spinner while busy; otherwise it shows a check icon once completed
    // and an info icon before that.
    CompanionSwitchRow row{.spinner = facts.roomSwitchBusy, .icon = {}, .text = facts.roomSwitchDetail};
    if (!row.spinner) row.icon = facts.roomSwitchCompleted ? "checkmark.circle.fill" : "info.circle";
    header.roomSwitchRow = row;
  }
  // The T9 row needs its visible flag, plus either a busy or uncertain switch, or any baccarat
  // game.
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
  body.contentHeight = JixDockSizing::contentHeight(availableHeight, false, isBaccarat, facts.page, facts.side);
  // Tabs are built only while expanded, so a collapsed dock has an empty tab list.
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
    const auto add = [&](const auto& tabs) {
      for (std::size_t index = 0; index < tabs.size(); ++index) {
        // Ids follow the index, and a tab is selected when its index equals the page: page 1
        // selects "game-dock-tab-1". A page out of range selects no tab.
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
  // Baccarat always shows its own content whatever the page. For slot games, pages 0, 1 and 2 are
  // mapped, and any other page (3 and above, or negative) shows the plans.
  if (isBaccarat) {
    body.content = baccarat;
  } else if (facts.page == 0) {
    body.content = live;
  } else if (facts.page == 1) {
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
    // The radar is aligned only when the routing rule allows it, the game is a known cloud title
    // and the radar follows a different game. An equal game gives no update, so the radar's
    // filters are not reset again.
    update.alignGame = *game;
  }
  // The dock's radar counts as visible only when the dock is active and expanded, on page 1, with
  // cloud as the room destination.
  update.dockRadarVisible = facts.isActive && facts.expanded && facts.page == 1 && facts.usesCloudRooms();
  return update;
}

std::optional<std::string> CompanionDockModel::dashboardCandidate(const CompanionDockFacts& facts) {
  const auto& game = facts.snapshot.game;
  // No candidate when the snapshot has no game, the radar follows another game, or its page is
  // stale.
  if (!game || facts.radarGame != *game || facts.radarStale) return std::nullopt;
  return facts.radarConfirmed;
}

int CompanionDockModel::pageAfterGameChange(int page, const std::optional<std::string>& game) {
  // Page 4 becomes 0 after a change to a slot game or to no game; for a baccarat game, and for
  // every other page, the page is kept.
  return !isBaccaratGame(game) && page == kBaccaratPlanTab ? 0 : page;
}

}  // namespace jix::slots
