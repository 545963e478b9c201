#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "gtk/jix_box_order.hpp"
#include "platform/coalesced_redraw.hpp"
#include "platform/defaults.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "strategy/pages/strategy_catalogue_plans_view.hpp"
#include "strategy/pages/strategy_disclosure_memory.hpp"
#include "strategy/pages/strategy_game_selector_view.hpp"
#include "strategy/pages/strategy_guard_card_view.hpp"
#include "strategy/pages/strategy_plan_model.hpp"
#include "strategy/pages/strategy_status_card_view.hpp"
#include "symbols/store/jix_symbol_profile.hpp"

namespace jix::symbols {
class SlotSymbolStore;
class SlotSymbolPlanPickerView;
}  // namespace jix::symbols
namespace jix::baccarat {
class BaccaratStore;
class BaccaratPlanPanel;
class BaccaratPlanPanelModel;
}  // namespace jix::baccarat
namespace jix {
class JixModuleHeaderWidget;
}

namespace jix::strategy {

class GodsWarPlanPicker;
class StrategyPacePicker;
class StrategyRecommendationCard;
class StrategySegmented;
class StrategySettingsPanel;
class StrategySlotPlanCard;

// The strategy library page: binds StrategyPlanModel. Its blocks are made when they first appear
// and bound in place on every redraw (coalesced to one per main-loop turn), so a field being typed
// in, an open disclosure and the scroll position stay as the user left them; a block is removed
// when it goes and made again only when its shape changes.
class StrategyPlanView : public Gtk::ScrolledWindow {
 public:
  static constexpr const char* kId = "jix-strategy-library";

  struct Services {
    JixStrategyStore& store;
    platform::Defaults& defaults;
    platform::Scheduler& scheduler;
    StrategyWindowMemory& window;
    std::vector<JixStrategySource> sources;
    // Reads the neighbouring stores when the page draws.
    std::function<StrategyPageFeeds()> feeds;
    StrategyPageActions actions;
    // The symbol watcher whose rule editor the page holds for a game it knows; none: no editor.
    symbols::SlotSymbolStore* symbolStore = nullptr;
    // The table store whose betting plan panel the page holds for live baccarat; none: no panel.
    baccarat::BaccaratStore* baccarat = nullptr;
    platform::Clock* clock = nullptr;
  };

  StrategyPlanView(Services services, const std::optional<std::string>& detectedGame,
                   const std::optional<std::string>& profileKey, bool opensSymbols);
  ~StrategyPlanView() override;

  // The workspace's inputs changed (or may have): hands them to the model's change handlers and
  // asks for a redraw, since the neighbouring stores may have moved too.
  void update(const std::optional<std::string>& detectedGame, const std::optional<std::string>& profileKey,
              bool opensSymbols);
  [[nodiscard]] StrategyPlanModel& model() { return model_; }
  // Draws now instead of on the next turn.
  void renderNow();

 protected:
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  void render();
  // Takes a part the page holds out of its box unless that box is `into`, before the order of a
  // render places it: a widget stands in one box at a time.
  static void detach(Gtk::Widget& part, const Gtk::Widget* into);
  void bindHeader(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, bool compact);
  void bindNotices(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, const StrategyPageFeeds& feeds);
  void bindContextNotice(gtk::JixBoxOrder& order, const StrategyPageFeeds& feeds);
  void bindBettingPanel(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks);
  void bindHistoryReadWarning(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks);
  void bindActivePlanShortcut(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks);
  // `width`: the page's width less its margins; `pickerNarrow`: the Gods-of-War picker's variant.
  void bindPlans(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, const StrategyPageFeeds& feeds,
                 double width, bool pickerNarrow);
  void bindSymbolEditor(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, double width);
  void bindStatus(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, const StrategyPageFeeds& feeds);
  void bindSlotPlans(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks);
  void bindGodsWarPicker(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, bool narrow);
  void bindMorePlans(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks, double width);
  void bindCollection(gtk::JixBoxOrder& order, const StrategyPageBlocks& blocks);
  void openHistory();
  void scrollTo(const std::string& name);
  // Scrolls to the started plan's status or the requested block once it has a size; gives up
  // after `triesLeft` tries, 40 ms apart.
  static constexpr int kLayoutTries = 25;
  void scrollWhenLaidOut(bool activated, bool requested, int triesLeft);
  void centreWhenLaidOut();

  Services services_;
  StrategyPlanModel model_;
  // The cards that read it go before it does.
  StrategyDisclosureMemory disclosures_;
  Gtk::Box content_{Gtk::Orientation::VERTICAL, 18};

  // Parts the page holds across its redraws: the status card, the guard card and the plan grid
  // (the last two also move into the Gods-of-War page's disclosure and back), the game tiles.
  StrategyStatusCard status_;
  StrategyGuardCard guard_{model_};
  StrategyCataloguePlans plans_{model_, disclosures_};
  StrategyGameSelector selector_;
  std::unique_ptr<GodsWarPlanPicker> picker_;
  bool pickerCompact_ = false;
  // The betting plan panel outlives the page's redraws, like the status card, so that what is
  // being typed into it stays; it draws itself whenever the table store changes.
  std::unique_ptr<baccarat::BaccaratPlanPanelModel> planModel_;
  std::unique_ptr<baccarat::BaccaratPlanPanel> planPanel_;

  // The blocks a render makes when they appear and removes when they go.
  JixModuleHeaderWidget* header_ = nullptr;
  std::optional<bool> headerCompact_;
  Gtk::Box* gameRow_ = nullptr;
  Gtk::Widget* gameRowTitle_ = nullptr;
  Gtk::Button* settingsToggle_ = nullptr;
  Gtk::Widget* contextNotice_ = nullptr;
  Gtk::Label* contextTitle_ = nullptr;
  Gtk::Label* contextDetail_ = nullptr;
  std::optional<JixStrategyGame> contextReturn_;
  Gtk::Widget* waitingNotice_ = nullptr;
  Gtk::Label* waitingTitle_ = nullptr;
  Gtk::Widget* previousGameNotice_ = nullptr;
  Gtk::Label* previousGameText_ = nullptr;
  StrategySegmented* sectionPicker_ = nullptr;
  Gtk::Widget* historyReadWarning_ = nullptr;
  Gtk::Box* historyReadBox_ = nullptr;
  Gtk::Widget* historyReadTitle_ = nullptr;
  Gtk::Label* historyReadSaveWarning_ = nullptr;
  Gtk::Button* activePlanShortcut_ = nullptr;
  Gtk::Label* activePlanTitle_ = nullptr;
  Gtk::Label* activePlanHeadline_ = nullptr;
  symbols::SlotSymbolPlanPickerView* symbolEditor_ = nullptr;
  // What the symbol editor was made for: it is made again for another profile or width class.
  std::optional<symbols::JixSymbolProfile> symbolEditorProfile_;
  bool symbolEditorNarrow_ = false;
  Gtk::Button* interruptionHistory_ = nullptr;
  StrategyRecommendationCard* recommendation_ = nullptr;
  Gtk::Label* historyNotice_ = nullptr;
  Gtk::Box* capabilities_ = nullptr;
  Gtk::Widget* capabilitiesRooms_ = nullptr;
  StrategySlotPlanCard* ladderCard_ = nullptr;
  StrategySlotPlanCard* tailCard_ = nullptr;
  StrategyPacePicker* pacePicker_ = nullptr;
  StrategySettingsPanel* settingsPanel_ = nullptr;
  Gtk::Button* roomPreset_ = nullptr;
  Gtk::Widget* morePlans_ = nullptr;
  Gtk::Expander* morePlansDisclosure_ = nullptr;
  Gtk::Box* morePlansBody_ = nullptr;
  Gtk::Widget* collection_ = nullptr;
  Gtk::Expander* collectionDisclosure_ = nullptr;
  std::string collectionKey_;
  Gtk::Button* openGame_ = nullptr;
  Gtk::Widget* footnote_ = nullptr;

  double lastWidth_ = -1;
  StrategyPageFeeds shownFeeds_;
  std::optional<JixStrategyGame> shownGame_;
  int seenActivation_ = 0;
  int seenScrollRequest_ = 0;
  platform::CoalescedRedraw redraw_;
  std::unique_ptr<platform::CoalescedRedraw> planRedraw_;
  platform::Connection baccaratConnection_;
  platform::Connection storeConnection_;
  platform::Connection modelConnection_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace jix::strategy
