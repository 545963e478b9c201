#pragma once

#include <gtkmm/button.h>

#include "strategy/store/jix_strategy_store.hpp"

namespace jix::strategy {

// The companion dock's one-tap end of the running observation plan. It acts on the strategy
// store only, never on the game.
class StrategyQuickStop : public Gtk::Button {
 public:
  static constexpr const char* kId = "strategy-stop-header";
  static constexpr const char* kLabel = "結束觀察";
  static constexpr const char* kHint = "只結束 JIX 的觀察，不操作遊戲。 ";

  explicit StrategyQuickStop(JixStrategyStore& store);
};

}  // namespace jix::strategy
