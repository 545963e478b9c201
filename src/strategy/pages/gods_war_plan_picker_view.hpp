#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinbutton.h>

#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_panel_widget.hpp"
#include "platform/observable.hpp"
#include "strategy/pages/gods_war_plan_picker_model.hpp"
#include "strategy/pages/strategy_segmented_widget.hpp"
#include "strategy/pages/strategy_switch_row_widget.hpp"
#include "strategy/pages/strategy_tile_grid_widget.hpp"
#include "strategy/store/jix_strategy_source.hpp"
#include "strategy/store/jix_strategy_store.hpp"

namespace jix::strategy {

// The Gods-of-War plan's card: preset tiles, the custom form, rules and source. The tiles and the
// rules are made once; the custom form is made when it opens and removed when it closes, and
// every render binds the model to what is there.
class GodsWarPlanPicker : public Gtk::Box {
 public:
  GodsWarPlanPicker(JixStrategyStore& store, bool compact, std::function<void()> onActivate,
                    std::optional<JixStrategySource> providerSource);
  void render();

 private:
  struct PresetTile {
    JixGodsWarPreset preset;
    Gtk::Button* button = nullptr;
    JixPanelWidget* panel = nullptr;
    Gtk::Widget* trailing = nullptr;
    Gtk::Label* subtitle = nullptr;
    std::optional<GodsWarPresetTile> shown{};
  };
  // The custom form's parts that a render binds.
  struct Form {
    Gtk::Box* box = nullptr;
    StrategySegmented* mode = nullptr;
    StrategySegmented* window = nullptr;
    StrategySwitchRow* zeroToggle = nullptr;
    Gtk::Box* stepper = nullptr;
    Gtk::Label* stepperLabel = nullptr;
    Gtk::SpinButton* zeroLimit = nullptr;
    sigc::connection zeroLimitChanged;
    StrategySwitchRow* returnToggle = nullptr;
    Gtk::Box* returnBlock = nullptr;
    StrategySegmented* returnLimit = nullptr;
    StrategySwitchRow* freeToggle = nullptr;
    Gtk::Label* invalid = nullptr;
    Gtk::Button* start = nullptr;
  };

  void bindTile(PresetTile& tile, const GodsWarPresetTile& state);
  Gtk::Widget& makeForm();
  void bindForm();

  GodsWarPlanPickerModel model_;
  bool compact_;
  std::optional<JixStrategySource> providerSource_;
  JixPanelWidget* panel_ = nullptr;
  Gtk::Box* card_ = nullptr;
  Gtk::Widget* grid_ = nullptr;
  std::vector<PresetTile> tiles_;
  Gtk::Widget* formPanel_ = nullptr;
  Form form_;
  // A render waits for the next idle turn, once for any number of changes meanwhile.
  bool renderPending_ = false;
  platform::Connection modelConnection_;
  platform::Connection storeConnection_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace jix::strategy
