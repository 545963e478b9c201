#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <gtkmm/box.h>

#include "platform/observable.hpp"
#include "strategy/engine/jix_strategy_source.hpp"
#include "strategy/engine/jix_strategy_store.hpp"
#include "strategy/pages/gods_war_plan_picker_model.hpp"

namespace jix::strategy {

// The Gods-of-War plan's card: preset tiles, the custom form, rules and source.
class GodsWarPlanPicker : public Gtk::Box {
 public:
  GodsWarPlanPicker(JixStrategyStore& store, bool compact, std::function<void()> onActivate,
                    std::optional<JixStrategySource> providerSource);
  void render();

 private:
  GodsWarPlanPickerModel model_;
  bool compact_;
  // The rules disclosure stays as the user left it across the picker's redraws.
  bool rulesOpen_ = false;
  std::optional<JixStrategySource> providerSource_;
  platform::Connection modelConnection_;
  platform::Connection storeConnection_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The signal tiles and newest event of a Gods-of-War result.
Gtk::Widget& godsWarSignalBoard(const JixStrategyResult& result, bool compact);

}  // namespace jix::strategy
