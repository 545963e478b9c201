#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_data_pulse_widget.hpp"
#include "kit/jix_game_logo_widget.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "strategy/pages/strategy_quick_stop_view.hpp"
#include "workspace/companion_dock_controller.hpp"

namespace jix {
class BrowserSession;
namespace baccarat {
class BaccaratDockContent;
class BaccaratDockContentModel;
}  // namespace baccarat
namespace symbols {
class SlotSymbolDockStatusView;
}
}  // namespace jix

namespace jix::slots {

class CompanionCloudRoomsCard;
class CompanionLivePage;
class CompanionPlansPage;
class JixVisualRoundHistory;

// What the dock's buttons open elsewhere in the workspace, and the game page's binding of its
// expanded flag.
struct CompanionDockActions {
  std::function<void(bool)> setExpanded = [](bool) {};
  std::function<void()> openPlans = [] {};
  std::function<void()> openSymbols = [] {};
  std::function<void()> openSimulation = [] {};
  std::function<void()> openRadar = [] {};
};

// The companion dock beside or below the game: the header with its status sentence and quick
// actions, the switch rows, and when expanded the tab bar with the page of the selected tab.
// While it is on screen it is the one-second clock of the stores.
class CompanionDock : public Gtk::Box {
 public:
  CompanionDock(BrowserSession& session, platform::Scheduler& scheduler, CompanionDockActions actions);
  ~CompanionDock() override;
  CompanionDock(const CompanionDock&) = delete;
  CompanionDock& operator=(const CompanionDock&) = delete;

  // The game page's inputs; the dock keeps them for its own redraws between the page's.
  void render(bool isActive, bool side, bool expanded, double availableHeight);

  [[nodiscard]] CompanionDockController& controller() { return controller_; }
  // One tick of the clock, as the timer runs it; tests call it directly.
  void tick();

 private:
  struct TabButton {
    Gtk::Button button;
    Gtk::Box content{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Image image;
    Gtk::Label title;
  };

  void redraw();
  void queueRedraw();
  void renderHeader(const CompanionDockHeader& header);
  void renderBody(const CompanionDockFacts& facts, const CompanionDockBody& body);
  void showPage(CompanionDockContent content, int page, bool side);
  void selectPage(int page);
  void startClock();
  void stopClock();

  BrowserSession& session_;
  platform::Scheduler& scheduler_;
  CompanionDockActions actions_;
  CompanionDockController controller_;
  std::vector<platform::Connection> storeConnections_;
  sigc::connection clock_;
  sigc::connection pendingRedraw_;

  bool isActive_ = false;
  bool side_ = false;
  bool expanded_ = false;
  double availableHeight_ = 0;
  std::optional<std::string> lastGame_;
  bool lastIsActive_ = false;
  bool lastExpanded_ = false;

  // Header.
  Gtk::Box headerRow_{Gtk::Orientation::HORIZONTAL, 0};
  Gtk::Button toggle_;
  Gtk::Box toggleContent_{Gtk::Orientation::HORIZONTAL, 10};
  JixDataPulseWidget pulse_;
  JixGameLogoWidget logo_;
  Gtk::Box textColumn_{Gtk::Orientation::VERTICAL, 2};
  Gtk::Box titleRow_{Gtk::Orientation::HORIZONTAL, 6};
  JixFittedLabel title_{0.75};
  Gtk::Label titleRoom_;
  Gtk::Box alertBadge_{Gtk::Orientation::HORIZONTAL, 3};
  Gtk::Image alertIcon_;
  Gtk::Label alertText_;
  Gtk::Label sideRoom_;
  JixFittedLabel status_{0.8};
  Gtk::Box headerSpacer_;
  Gtk::Image chevron_;
  strategy::StrategyQuickStop quickStop_;
  JixActionButton guideStop_{
      {.tint = JixColourKey::gold, .prominent = false, .compact = true, .disabledOpacity = 0.45}};
  Gtk::Button quickStrategy_;
  Gtk::Box quickStrategyContent_{Gtk::Orientation::VERTICAL, 2};
  Gtk::Image quickStrategyIcon_;
  Gtk::Label quickStrategyTitle_;

  // Switch rows.
  Gtk::Box roomSwitchRow_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Spinner roomSwitchSpinner_;
  Gtk::Image roomSwitchIcon_;
  Gtk::Label roomSwitchText_;
  Gtk::Box t9SwitchRow_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Spinner t9SwitchSpinner_;
  Gtk::Image t9SwitchIcon_;
  Gtk::Label t9SwitchText_;

  // Tabs and the page area.
  Gtk::Box tabs_{Gtk::Orientation::HORIZONTAL, 6};
  std::vector<std::unique_ptr<TabButton>> tabButtons_;
  Gtk::Box pageArea_{Gtk::Orientation::VERTICAL, 0};
  std::optional<CompanionDockContent> shownContent_;
  std::unique_ptr<Gtk::Widget> page_;
  std::unique_ptr<baccarat::BaccaratDockContentModel> baccaratModel_;
  baccarat::BaccaratDockContent* baccaratPage_ = nullptr;
  CompanionLivePage* livePage_ = nullptr;
  JixVisualRoundHistory* historyPage_ = nullptr;
  CompanionPlansPage* plansPage_ = nullptr;
  CompanionCloudRoomsCard* cloudRoomsCard_ = nullptr;
};

}  // namespace jix::slots
