#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/expander.h>
#include <gtkmm/scrolledwindow.h>

#include "platform/coalesced_redraw.hpp"
#include "platform/defaults.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"
#include "strategy/pages/strategy_plan_model.hpp"
#include "strategy/pages/strategy_status_card_view.hpp"

namespace jix::symbols {
class SlotSymbolStore;
}
namespace jix::baccarat {
class BaccaratStore;
class BaccaratPlanPanel;
class BaccaratPlanPanelModel;
}  // namespace jix::baccarat

namespace jix::strategy {

class GodsWarPlanPicker;

// The strategy library page: binds StrategyPlanModel. It lays its blocks out again on every
// redraw (coalesced to one per main-loop turn), keeping the focused amount field, the scroll
// position, the status card and the Gods-of-War picker across redraws.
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
  void buildHeader(Gtk::Box& page, const StrategyPageBlocks& blocks, bool compact);
  void buildGameSelector(Gtk::Box& page, bool compact, int columns, const StrategyPageFeeds& feeds);
  void buildNotices(Gtk::Box& page, const StrategyPageBlocks& blocks, const StrategyPageFeeds& feeds);
  void buildPlans(Gtk::Box& page, const StrategyPageBlocks& blocks, const StrategyPageFeeds& feeds, double width);
  void buildRecommendation(Gtk::Box& page);
  void buildPacePicker(Gtk::Box& page);
  Gtk::Widget& guardCard();
  void buildOptions(Gtk::Box& panel);
  void buildCapabilities(Gtk::Box& page);
  Gtk::Widget& slotPlanCard(JixStrategyKind kind);
  Gtk::Widget& standardPlans(double width);
  Gtk::Widget& strategyCard(JixStrategyKind kind);
  // A disclosure whose open state the page keeps across its redraws, under `key`.
  Gtk::Expander& viewDisclosure(std::string_view title, const std::string& key, std::string_view id = {});
  void centreSelectedGame();
  void scrollTo(const std::string& name);
  // Scrolls to the started plan's status or the requested block once it has a size; gives up
  // after `triesLeft` tries, 40 ms apart.
  static constexpr int kLayoutTries = 25;
  void scrollWhenLaidOut(bool activated, bool requested, int triesLeft);
  void centreWhenLaidOut();

  Services services_;
  StrategyPlanModel model_;
  Gtk::Box content_{Gtk::Orientation::VERTICAL, 18};
  StrategyStatusCard status_;
  std::unique_ptr<GodsWarPlanPicker> picker_;
  bool pickerCompact_ = false;
  // The betting plan panel outlives the page's redraws, like the status card, so that what is
  // being typed into it stays; it draws itself whenever the table store changes.
  std::unique_ptr<baccarat::BaccaratPlanPanelModel> planModel_;
  std::unique_ptr<baccarat::BaccaratPlanPanel> planPanel_;
  Gtk::ScrolledWindow* selectorScroller_ = nullptr;
  Gtk::Widget* selectedTile_ = nullptr;
  double lastWidth_ = -1;
  std::set<std::string, std::less<>> openDisclosures_;
  StrategyPageFeeds shownFeeds_;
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
