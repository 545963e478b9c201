#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include "app/browser_session.hpp"
#include "browser/local_simulation.hpp"
#include "kit/jix_emblem_widget.hpp"
#include "kit/jix_product_title_widget.hpp"
#include "platform/coalesced_redraw.hpp"
#include "platform/resources.hpp"
#include "platform/scheduler.hpp"
#include "platform/web/engine_port.hpp"
#include "radar/pages/cloud_radar_view.hpp"
#include "strategy/pages/strategy_plan_view.hpp"
#include "workspace/clear_website_data_view.hpp"
#include "workspace/jix_game_pane_model.hpp"
#include "workspace/jix_game_pane_view.hpp"
#include "workspace/preparing_view.hpp"
#include "workspace/root_view_model.hpp"
#include "workspace/simulation_sheet_view.hpp"
#include "workspace/web_dialog_view.hpp"
#include "workspace/workspace_settings_view.hpp"
#include "workspace/workspace_sidebar_view.hpp"

namespace jix {
namespace slots {
class JixRoundHistoryView;
}

// The content of the main window over the one session: the preparing screen until the profile
// workspace is ready, then the workspace (header, sidebar, pages) with its sheets. The game page
// is made once and stays, hidden, while other pages are in front, so the game's web view and its
// page survive every page change; the other pages are made when chosen and dropped when left.
class RootView : public Gtk::Box {
 public:
  struct Services {
    BrowserSession& browser;
    platform::web::EnginePort& engine;
    JixGamePane::WebViewLookup webViews;
    platform::Scheduler& scheduler;
    platform::Resources resources;
    std::string version;
    std::string buildNumber;
  };

  explicit RootView(Services services);
  ~RootView() override;
  RootView(const RootView&) = delete;
  RootView& operator=(const RootView&) = delete;

  // Connects the root to its window: the Ctrl+digit page shortcuts, caught before the focused
  // widget (the web view included) sees the key, and the window's activity for the cloud radar.
  void attach(Gtk::Window& window);

  [[nodiscard]] RootViewModel& model() { return model_; }
  [[nodiscard]] JixGamePaneModel& gamePaneModel() { return paneModel_; }
  // Draws the current state now instead of on the next turn.
  void renderNow();

  // The sheets currently made, for tests; nullptr when not shown.
  [[nodiscard]] Gtk::Window* simulationSheet() const;
  [[nodiscard]] Gtk::Window* clearConfirmation() const;
  [[nodiscard]] Gtk::Window* dialogSheet() const { return dialogView_.get(); }

 private:
  void buildWorkspace();
  void render();
  void renderPage(const RootViewState& state);
  void renderSheets(const RootViewState& state);
  [[nodiscard]] std::unique_ptr<strategy::StrategyPlanView> makeStrategyPage(const RootViewState& state);
  [[nodiscard]] std::unique_ptr<radar::CloudRadarView> makeCloudRadarPage();
  void presentDialog();
  [[nodiscard]] Gtk::Window* window() const;
  void firstMap();

  Services services_;
  BrowserSession& browser_;
  RootViewModel model_;
  JixGamePaneModel paneModel_;
  radar::CloudRadarStoreCommands radarCommands_;

  Gtk::Stack stack_;
  PreparingView preparing_;
  std::unique_ptr<Gtk::Box> workspace_;
  Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 12};
  JixEmblemWidget emblem_;
  JixProductTitleWidget productTitle_;
  Gtk::Box headerSpacer_;
  Gtk::Box mainRow_{Gtk::Orientation::HORIZONTAL, 0};
  std::unique_ptr<WorkspaceSidebarView> sidebar_;
  Gtk::Overlay pageArea_;
  std::unique_ptr<JixGamePane> gamePane_;
  std::unique_ptr<Gtk::Widget> page_;
  std::optional<int> shownPage_;
  bool shownBaccaratRadar_ = false;
  // The game, title and symbol availability the RSG game radar was made for.
  std::optional<std::tuple<std::string, std::string, bool>> shownRsgRadar_;
  bool shownCloudRadar_ = false;
  radar::CloudRadarView* cloudRadarPage_ = nullptr;
  // What the browser knows about the game window, as the cloud radar page last got it.
  radar::CloudRadarBrowserReading cloudRadarBrowser_;
  WorkspaceSettingsView* settings_ = nullptr;
  strategy::StrategyPlanView* strategyPage_ = nullptr;
  slots::JixRoundHistoryView* historyPage_ = nullptr;
  // The strategy page's game selection lives as long as the window, like a window's restored
  // state, so leaving and reopening the page keeps it.
  strategy::StrategyWindowMemory strategyWindow_;

  std::unique_ptr<LocalSimulation> simulation_;
  std::unique_ptr<SimulationSheetView> simulationSheet_;
  std::unique_ptr<ClearWebsiteDataView> clearConfirmation_;
  std::shared_ptr<WebDialog> presentedDialog_;
  std::unique_ptr<WebDialogView> dialogView_;

  bool mappedOnce_ = false;
  // The window's shortcuts and activity signal may outlive the root; they hold this weakly.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  sigc::connection activeConnection_;
  platform::CoalescedRedraw redraw_;
  platform::Connection sessionConnection_;
  platform::Connection modelConnection_;
  platform::Connection paneConnection_;
};

}  // namespace jix
