#pragma once

#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>

#include "gtk/jix_fitted_label.hpp"
#include "kit/jix_panel_widget.hpp"
#include "strategy/pages/strategy_amount_field_widget.hpp"
#include "strategy/pages/strategy_plan_model.hpp"
#include "strategy/pages/strategy_segmented_widget.hpp"
#include "strategy/pages/strategy_switch_row_widget.hpp"
#include "strategy/pages/strategy_tile_grid_widget.hpp"

namespace jix::strategy {

// The smart guard's card: the conditions it watches as tiles, their editor and the start button.
// Made once; a render binds the model's guard fields to it, adding a tile or a picker when its
// condition is switched on and removing it when it is switched off. The page moves the card
// between its own column and the Gods-of-War page's disclosure, so it is held, not managed.
class StrategyGuardCard : public Gtk::Box {
 public:
  explicit StrategyGuardCard(StrategyPlanModel& model);
  // `pageWidth`: the page's measured width, or a negative number before it has one.
  void bind(double pageWidth);

 private:
  struct Tile {
    std::string title;
    JixPanelWidget* panel = nullptr;
    JixFittedLabel* value = nullptr;
  };

  void bindTiles(double pageWidth);

  StrategyPlanModel& model_;
  JixPanelWidget* panel_ = nullptr;
  Gtk::Box* card_ = nullptr;
  StrategyTileGrid* tileGrid_ = nullptr;
  // The condition tiles shown, by their titles, in order.
  std::vector<Tile> tiles_;
  int tileColumns_ = 0;
  Gtk::Expander* editor_ = nullptr;
  Gtk::Box* settings_ = nullptr;
  StrategySegmented* roundLimit_ = nullptr;
  StrategyAmountField* profit_ = nullptr;
  StrategyAmountField* loss_ = nullptr;
  StrategyAmountField* spend_ = nullptr;
  Gtk::Widget* amountNote_ = nullptr;
  StrategySwitchRow* zeroToggle_ = nullptr;
  Gtk::Box* zeroLimitBlock_ = nullptr;
  StrategySegmented* zeroLimit_ = nullptr;
  StrategySwitchRow* bigWinToggle_ = nullptr;
  Gtk::Box* multipleBlock_ = nullptr;
  StrategySegmented* multiple_ = nullptr;
  Gtk::Label* multipleNote_ = nullptr;
  Gtk::Label* warning_ = nullptr;
  Gtk::Button* start_ = nullptr;
  Gtk::Widget* footnote_ = nullptr;
};

}  // namespace jix::strategy
