#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/browser_session.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "radar/store/jix_radar_routing.hpp"
#include "strategy/store/jix_strategy_game.hpp"

namespace jix {

// One row of the workspace's page table.
struct WorkspacePageEntry {
  std::string_view title;
  std::string_view icon;      // platform symbol name
  std::string_view shortcut;  // the digit of the Ctrl shortcut
  std::string_view id;        // navigation identifier
};

struct SidebarRowState {
  int page = 0;
  std::string id;
  std::string title;
  std::string icon;
  std::string shortcut;  // the digit
  bool selected = false;
  friend bool operator==(const SidebarRowState&, const SidebarRowState&) = default;
};

// The page navigation along the workspace's leading edge.
struct SidebarState {
  static constexpr const char* kId = "workspace-sidebar";
  static constexpr const char* kHeading = "遊戲工作台";

  bool compact = false;  // icons only, while the game page is in front
  int width = 188;
  int padding = 14;
  bool showsHeading = true;
  std::vector<SidebarRowState> rows;  // in navigation order
  friend bool operator==(const SidebarState&, const SidebarState&) = default;
};

// Shown until the profile workspace is ready (or a game window is open).
struct PreparingState {
  static constexpr const char* kId = "workspace-preparing";
  static constexpr const char* kProgressId = "workspace-preparing-progress";
  static constexpr const char* kRetryId = "workspace-preparing-retry";
  static constexpr const char* kProgressLabel = "正在開啟會員空間…";
  static constexpr const char* kHeadline = "會員資料尚未準備好";
  static constexpr const char* kRetryTitle = "重新確認";

  bool showsProgress = true;  // no message yet
  // The progress indicator turns only while the screen is in front. Behind the workspace it
  // would still be animated, and GTK would lay out and draw the whole window on every frame.
  bool animatesProgress = true;
  std::optional<std::string> message;  // the failure; headline, message and retry replace the progress
  friend bool operator==(const PreparingState&, const PreparingState&) = default;
};

// What the radar page shows and with which inputs.
struct RadarPageState {
  JixRadarDestination destination = JixRadarDestination::cloud;
  std::optional<std::string> currentGame;
  std::string gameTitle;
  bool websiteOpen = false;
  bool hasGameWindow = false;
  bool offersBackToGameRadar = false;  // cloud radar only
  bool canSetSymbols = false;          // RSG radar only
  friend bool operator==(const RadarPageState&, const RadarPageState&) = default;
};

// The settings form (page 3).
struct SettingsState {
  static constexpr const char* kId = "workspace-settings";
  static constexpr const char* kWebsiteHeader = "遊戲網站";
  static constexpr const char* kWebsiteNote = "在內建瀏覽器登入原網站，登入狀態保留在這台裝置。";
  // When the engine could not use the application's website data folders and keeps the logins
  // in memory.
  static constexpr const char* kWebsiteNoteThisRun =
      "無法使用網站資料資料夾：登入狀態只保留到關閉程式為止，下次啟動需重新登入。";
  static constexpr const char* kWebsiteNoteId = "settings-website-note";
  static constexpr const char* kClearTitle = "清除網站登入資料";
  static constexpr const char* kClearId = "settings-clear-website-data";
  static constexpr const char* kToolsHeader = "觀察工具";
  static constexpr const char* kSimulationTitle = "三段式模擬";
  static constexpr const char* kSimulationId = "simulation-tab";
  static constexpr const char* kRadarHeader = "雲端雷達";
  static constexpr const char* kVersionHeader = "版本";
  static constexpr const char* kVersionLabel = "版本";
  static constexpr const char* kVersionId = "settings-version";

  std::string websiteNote = kWebsiteNote;  // where logins are kept
  bool clearEnabled = true;                // not while a game window is open
  std::string version;                     // "0.1.0 (9)"
  friend bool operator==(const SettingsState&, const SettingsState&) = default;
};

// The clear-website-data confirmation.
struct ClearConfirmationTexts {
  static constexpr const char* kId = "clear-website-data-confirmation";
  static constexpr const char* kTitle = "清除這個 App 的網站登入資料？";
  static constexpr const char* kMessage = "下次開啟網站需要重新登入。";
  static constexpr const char* kConfirm = "清除並登出網站";
  static constexpr const char* kConfirmId = "clear-website-data-confirm";
  static constexpr const char* kCancel = "取消";
  static constexpr const char* kCancelId = "clear-website-data-cancel";
};

// The local simulation sheet.
struct SimulationSheetTexts {
  static constexpr const char* kId = "simulation-sheet";
  static constexpr const char* kTitle = "三段式模擬";
  static constexpr const char* kClose = "關閉";
  static constexpr const char* kCloseId = "simulation-close";
  static constexpr int kMinimumWidth = 300;
  static constexpr int kMinimumHeight = 400;
};

struct RootViewState {
  static constexpr const char* kWorkspaceId = "jix-workspace";
  static constexpr const char* kHeaderId = "workspace-header";
  static constexpr const char* kPageAreaId = "workspace-pages";

  bool showsWorkspace = false;
  PreparingState preparing;
  SidebarState sidebar;
  int page = 0;
  RadarPageState radar;
  std::optional<strategy::JixStrategyGame> historyGame;
  bool strategyOpensSymbols = false;
  std::optional<std::string> profileKey;
  std::optional<std::string> detectedGame;
  SettingsState settings;
  bool showsSimulation = false;
  bool showsClearConfirmation = false;
  friend bool operator==(const RootViewState&, const RootViewState&) = default;
};

// The workspace root: which page is in front, the two navigation flags, the two modal flags and
// the game filter asked of the history page, with the reactions to their changes and to the
// session's detected game. It stores nothing of the program's: every figure comes from the
// session, every effect is a session or store call. Main thread only.
class RootViewModel {
 public:
  static constexpr int kRadar = 0;
  static constexpr int kGame = 1;
  static constexpr int kHistory = 2;
  static constexpr int kSettings = 3;
  static constexpr int kStrategy = 4;
  static constexpr int kPageCount = 5;

  static constexpr std::array<WorkspacePageEntry, kPageCount> kPages{{
      {"選房雷達", "dot.radiowaves.left.and.right", "1", "radar-tab"},
      {"遊戲", "globe", "3", "browser-tab"},
      {"我的戰報", "chart.xyaxis.line", "4", "history-tab"},
      {"設定", "slider.horizontal.3", "5", "settings-tab"},
      {"打法", "bolt.shield.fill", "2", "strategy-tab"},
  }};
  static constexpr std::array<int, kPageCount> kNavigationOrder{kRadar, kStrategy, kGame, kHistory, kSettings};

  // The versions shown when the build leaves them empty.
  static constexpr const char* kFallbackVersion = "0.1.0";
  static constexpr const char* kFallbackBuild = "9";

  RootViewModel(BrowserSession& browser, platform::Scheduler& scheduler, std::string version, std::string buildNumber);
  RootViewModel(const RootViewModel&) = delete;
  RootViewModel& operator=(const RootViewModel&) = delete;

  // Emitted after the model's own state changed (the session has its own signal).
  platform::Signal<> changed;

  [[nodiscard]] RootViewState state() const;
  [[nodiscard]] int page() const { return page_; }
  [[nodiscard]] bool browseSethRadar() const { return browseSethRadar_; }
  [[nodiscard]] bool showsCloudRadar() const;
  // The shortcut digit of a page index; empty outside the table.
  [[nodiscard]] static std::string_view shortcut(int page);
  // "S (B)", each falling back on its own.
  [[nodiscard]] static std::string versionText(const std::string& version, const std::string& buildNumber);

  // Start-up: the launch task (prepares the profile workspace on a later turn, once), and the
  // appear handler with whether the application is active.
  void launch();
  void appear(bool applicationActive);
  // The window became active or inactive.
  void setApplicationActive(bool active);
  // The preparing screen's retry.
  void retryPreparation();

  // The sidebar's selection (also its Ctrl+digit shortcuts).
  void select(int page);

  // Callbacks of the game page.
  void openHome() {
    change([&] { page_ = kRadar; });
  }
  void openPlans() {
    change([&] { strategyOpensSymbols_ = false, page_ = kStrategy; });
  }
  void openSymbols() {
    change([&] { strategyOpensSymbols_ = true, page_ = kStrategy; });
  }
  void openSimulation() {
    change([&] { showSimulation_ = true; });
  }
  // Callbacks of the radar pages.
  void openGame() {
    change([&] { page_ = kGame; });
  }
  void openRsgPlans() { openSymbols(); }
  void openRsgHistory() {
    change([&] { page_ = kHistory; });
  }
  void openSethRadar() {
    change([&] { browseSethRadar_ = true; });
  }
  void openGameWebsite();
  void switchRoom(const radar::JixRoomSwitchApproval& approval) {
    change([&] {
      if (browser_.startRoomSwitch(approval)) page_ = kGame;
    });
  }
  void backToGameRadar() {
    change([&] { browseSethRadar_ = false; });
  }
  // Callbacks of the strategy page.
  void openRadar(strategy::JixStrategyGame game);
  void openTailRadar(strategy::JixStrategyGame game);
  void openHistory(strategy::JixStrategyGame game) {
    change([&] { historyGame_ = game, page_ = kHistory; });
  }
  // The history page clears the filter it was asked for.
  void clearHistoryGame() {
    change([&] { historyGame_.reset(); });
  }

  // Sheets and the confirmation.
  void closeSimulation() {
    change([&] { showSimulation_ = false; });
  }
  void requestClearWebsiteData() {
    change([&] { clearConfirmation_ = true; });
  }
  void confirmClearWebsiteData();
  void cancelClearWebsiteData() {
    change([&] { clearConfirmation_ = false; });
  }

 private:
  struct Snapshot {
    int page;
    bool browseSeth;
    bool showSimulation;
    bool clearConfirmation;
    bool strategyOpensSymbols;
    std::optional<strategy::JixStrategyGame> historyGame;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };

  [[nodiscard]] Snapshot snapshot() const;
  // Runs `assign`, then the change handlers of what it changed, in the order the root attaches
  // them (page, detected game, radar browse mode), each seeing every assignment made before it;
  // emits `changed` once when anything changed.
  template <typename Assign>
  void change(Assign&& assign) {
    const Snapshot before = snapshot();
    assign();
    afterChange(before);
  }
  void afterChange(const Snapshot& before);
  void pageChanged();
  void sessionChanged();
  [[nodiscard]] static JixRadarRouting::GameSet rsgGames();
  [[nodiscard]] static JixRadarRouting::GameSet cloudGames();

  BrowserSession& browser_;
  platform::Scheduler& scheduler_;
  std::string version_;

  int page_ = kRadar;
  bool showSimulation_ = false;
  bool clearConfirmation_ = false;
  bool browseSethRadar_ = false;
  bool strategyOpensSymbols_ = false;
  std::optional<strategy::JixStrategyGame> historyGame_;

  bool launched_ = false;
  std::optional<std::string> lastDetectedGame_;
  platform::Connection sessionConnection_;
  platform::TimerHandle launchTask_;
};

}  // namespace jix
