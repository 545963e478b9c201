#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "kit/jix_panel_widget.hpp"
#include "strategy/pages/strategy_amount_field_widget.hpp"
#include "strategy/pages/strategy_plan_model.hpp"
#include "strategy/pages/strategy_segmented_widget.hpp"

namespace jix::strategy {

// The catalogue plans' settings that the page's settings button opens: the observation limit
// and, for the slot games, the ledger's limits. Made once; a render binds the model's values and
// adds or removes the slot games' part as the selection moves to or from baccarat.
class StrategySettingsPanel : public JixPanelWidget {
 public:
  explicit StrategySettingsPanel(StrategyPlanModel& model);
  void bind();

 private:
  StrategyPlanModel& model_;
  Gtk::Box* box_ = nullptr;
  Gtk::Widget* roundBlock_ = nullptr;
  StrategySegmented* roundLimit_ = nullptr;
  Gtk::Box* zeroBlock_ = nullptr;
  StrategySegmented* zeroLimit_ = nullptr;
  Gtk::Box* multipleBlock_ = nullptr;
  StrategySegmented* multiple_ = nullptr;
  StrategyAmountField* loss_ = nullptr;
  Gtk::Label* invalid_ = nullptr;
  Gtk::Label* note_ = nullptr;
};

}  // namespace jix::strategy
