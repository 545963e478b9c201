#pragma once

#include <optional>
#include <string>

#include <gtkmm/box.h>

#include "platform/scheduler.hpp"
#include "strategy/engine/jix_strategy_store.hpp"
#include "strategy/pages/strategy_status_card_model.hpp"
#include "workspace/look/jix_data_pulse_widget.hpp"

namespace jix::strategy {

// The live status card of the running plan. The owner calls render() whenever the store or the
// place changes; the card's buttons call the store.
class StrategyStatusCard : public Gtk::Box {
 public:
  StrategyStatusCard(JixStrategyStore& store, platform::Scheduler& scheduler, bool compact);
  void render(const std::optional<std::string>& place);

 private:
  JixStrategyStore& store_;
  bool compact_;
  // Held across redraws, so its flash timer sees each new event once.
  JixDataPulseWidget pulse_;
};

}  // namespace jix::strategy
