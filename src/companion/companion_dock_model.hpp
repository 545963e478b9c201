#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_reconnect_policy.hpp"
#include "companion/jix_game_visual_snapshot.hpp"
#include "radar/store/jix_radar_routing.hpp"

namespace jix::slots {

// What the dock's rules read from the stores and the game page at one moment. The header, the
// tabs and the routing are pure functions of it, so they are tested without any store.
struct CompanionDockFacts {
  // Inputs of the game page.
  std::optional<std::string> detectedGame;
  bool detectingGame = false;
  bool isActive = false;
  bool side = false;
  bool expanded = false;
  int page = 0;

  // The T9 table switch of the baccarat store.
  bool t9SwitchBusy = false;
  bool t9SwitchUncertain = false;
  bool t9SwitchStatusVisible = false;
  std::string t9SwitchHeadline;
  std::string t9SwitchDetail;

  // The slot-machine switch.
  bool roomSwitchIdle = true;
  bool roomSwitchBusy = false;
  bool roomSwitchUncertain = false;
  bool roomSwitchCompleted = false;
  std::string roomSwitchHeadline;
  std::string roomSwitchDetail;
  std::optional<std::string> roomSwitchApprovalGame;

  // The baccarat store.
  bool baccaratHasTable = false;
  bool baccaratConnected = false;
  bool baccaratPlatformT9 = false;
  std::string baccaratStatusText;
  std::string baccaratPlatformTitle;
  std::optional<std::string> baccaratLastRound;
  bool baccaratGuideOrPlan = false;

  // The ledgers and the slot game in view.
  bool rsgGame = false;
  bool companionGame = false;
  bool rsgSaveFailed = false;
  bool companionSaveFailed = false;
  std::optional<std::string> rsgTitle;
  std::optional<std::string> companionTitle;
  JixGameVisualSnapshot snapshot;
  std::int64_t currentIncompleteCount = 0;
  std::int64_t otherIncompleteCount = 0;
  bool previousReviewBlocksCurrent = false;

  // The symbol watcher, for the detected game.
  std::optional<std::string> symbolTitle;  // present when the watcher knows the game
  std::optional<std::string> symbolDockWarning;
  bool symbolBoardConflict = false;
  std::optional<std::string> symbolAlertDetail;  // the active alert at the watcher's clock
  std::optional<std::string> symbolCompactStatus;
  bool symbolFresh = false;
  std::optional<std::string> symbolSettingsNotice;
  bool symbolRuleEnabled = false;
  bool symbolQuoteVisible = false;

  // Whether the game page's reader can be re-injected now.
  bool canRefreshReader = false;

  // The running observation plan.
  bool strategyEnabled = false;
  bool strategyMatches = false;
  bool strategyNotice = false;
  std::string strategyHeadline;

  JixDockRoomDestination roomDestination = JixDockRoomDestination::waiting;

  // The cloud radar: the game it follows, whether its page is stale, and the room it holds as
  // the confirmed switch candidate.
  std::string radarGame;
  bool radarStale = false;
  std::optional<std::string> radarConfirmed;

  [[nodiscard]] bool baccaratGame() const;
  [[nodiscard]] bool usesCloudRooms() const { return roomDestination == JixDockRoomDestination::cloud; }
};

enum class CompanionStatusColour { secondary, gold, orange };

// One status row under the header for a switch under way.
struct CompanionSwitchRow {
  bool spinner = false;
  std::string icon;  // when no spinner
  std::string text;
  friend bool operator==(const CompanionSwitchRow&, const CompanionSwitchRow&) = default;
};

struct CompanionDockHeader {
  static constexpr const char* kDockId = "companion-dock";
  static constexpr const char* kToggleId = "companion-toggle";
  static constexpr const char* kQuickStrategyId = "quick-strategy";
  static constexpr const char* kQuickStrategyLabel = "選擇打法";
  static constexpr const char* kQuickStrategyTitle = "打法";
  static constexpr const char* kGuideStopId = "baccarat-guide-stop";
  static constexpr const char* kGuideStopTitle = "停止";
  static constexpr const char* kRoomNumberId = "live-room-number";
  static constexpr const char* kAlertBadgeId = "game-symbol-alert-badge";
  static constexpr const char* kAlertBadgeTitle = "達標";
  static constexpr const char* kStatusId = "game-connection-status";
  static constexpr const char* kRoomSwitchId = "game-room-switch-status";
  static constexpr const char* kT9SwitchId = "game-t9-stage-switch-status";
  static constexpr const char* kPulseLabel = "目前遊戲畫面已同步";
  static constexpr const char* kPulseInactiveLabel = "等待資料";

  bool pulseActive = false;
  std::optional<std::string> pulseEvent;
  std::optional<std::string> logoGame;  // below the game only
  std::string title;
  std::optional<std::string> roomNumber;  // "#" and the room
  bool roomInTitleRow = false;            // otherwise its own line (at the side)
  bool showsAlertBadge = false;
  std::string status;
  CompanionStatusColour statusColour = CompanionStatusColour::secondary;
  bool expanded = false;
  std::string toggleLabel;
  std::string toggleValue;
  std::string chevron;
  bool showsQuickStop = false;
  bool showsGuideStop = false;
  bool showsQuickStrategy = false;
  std::optional<CompanionSwitchRow> roomSwitchRow;
  std::optional<CompanionSwitchRow> t9SwitchRow;

  friend bool operator==(const CompanionDockHeader&, const CompanionDockHeader&) = default;
};

struct CompanionDockTab {
  std::string title;
  std::string icon;
  std::string id;  // "game-dock-tab-" and the index
  bool selected = false;
  friend bool operator==(const CompanionDockTab&, const CompanionDockTab&) = default;
};

// What the page area under the tabs shows.
enum class CompanionDockContent {
  baccarat,
  live,
  cloudRooms,
  rsgNotice,
  roomsWaiting,
  roomsUnsupported,
  history,
  plans
};

struct CompanionDockBody {
  static constexpr const char* kTabsId = "game-dock-tabs";
  static constexpr const char* kCloudScrollId = "game-cloud-room-scroll";
  static constexpr const char* kSelectedValue = "已選擇";
  static constexpr const char* kRoomsWaitingText = "開啟遊戲後，自動辨識並顯示對應功能。";
  static constexpr const char* kRoomsUnsupportedText = "這款遊戲暫無選房資料。";

  std::vector<CompanionDockTab> tabs;  // empty while collapsed
  CompanionDockContent content = CompanionDockContent::live;
  double contentHeight = 0;

  friend bool operator==(const CompanionDockBody&, const CompanionDockBody&) = default;
};

// What the dock tells the cloud radar after its tab, game or visibility changed.
struct CompanionDockCloudUpdate {
  std::optional<std::string> alignGame;  // set the radar to this game and reset its filters
  bool dockRadarVisible = false;
  friend bool operator==(const CompanionDockCloudUpdate&, const CompanionDockCloudUpdate&) = default;
};

// The dock's rules: the header, the tabs and page routing, and the cloud radar hand-over.
struct CompanionDockModel {
  // The baccarat games that get the five baccarat pages.
  [[nodiscard]] static bool isBaccaratGame(const std::optional<std::string>& game);

  [[nodiscard]] static std::string headerStatus(const CompanionDockFacts& facts);
  [[nodiscard]] static CompanionStatusColour statusColour(const CompanionDockFacts& facts);
  [[nodiscard]] static CompanionDockHeader header(const CompanionDockFacts& facts);
  [[nodiscard]] static CompanionDockBody body(const CompanionDockFacts& facts, double availableHeight);
  // `radarGame` is the game the cloud radar follows now.
  [[nodiscard]] static CompanionDockCloudUpdate cloudUpdate(const CompanionDockFacts& facts,
                                                            const std::string& radarGame);
  // Whether the machine switch under way concerns the game in view.
  [[nodiscard]] static bool showsRoomSwitch(const CompanionDockFacts& facts);
  // The switch candidate the live dashboard names: the radar's confirmed room, only while the
  // radar follows the game in view and its page is current.
  [[nodiscard]] static std::optional<std::string> dashboardCandidate(const CompanionDockFacts& facts);
  // The page after the detected game changed to `game`: the fifth tab exists only for baccarat.
  [[nodiscard]] static int pageAfterGameChange(int page, const std::optional<std::string>& game);
};

}  // namespace jix::slots
