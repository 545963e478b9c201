#pragma once

#include <optional>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "gtk/jix_box_order.hpp"
#include "gtk/jix_fitted_label.hpp"
#include "gtk/jix_keyed_children.hpp"
#include "kit/jix_panel_widget.hpp"
#include "strategy/pages/strategy_tile_grid_widget.hpp"
#include "strategy/store/jix_strategy_context.hpp"

namespace jix::strategy {

// One signal of a Gods-of-War result as a tile: its name, whether it fired, its figure, how far it
// is towards its threshold and, outside the compact board, its condition.
class GodsWarSignalTile : public JixPanelWidget {
 public:
  GodsWarSignalTile(const JixGodsWarSignal& signal, bool compact);
  void bind(const JixGodsWarSignal& signal);

 private:
  Gtk::Label* name_ = nullptr;
  Gtk::Widget* mark_ = nullptr;
  JixFittedLabel* value_ = nullptr;
  Gtk::Widget* bar_ = nullptr;
  Gtk::Label* condition_ = nullptr;
  std::optional<JixGodsWarSignal> shown_;
};

// The signal tiles and the newest event of a Gods-of-War result. The board is made once and bound
// to each new result: a tile is kept by its signal's kind, so a running plan's new round changes
// figures in place, and a plan with more or fewer signals adds or removes only those tiles.
class GodsWarSignalBoard : public Gtk::Box {
 public:
  explicit GodsWarSignalBoard(bool compact);
  void bind(const JixStrategyResult& result);

 private:
  void bindTiles(const std::vector<JixGodsWarSignal>& signals);
  void bindLatest(gtk::JixBoxOrder& order, const std::vector<JixGodsWarSignalEvent>& events);

  bool compact_;
  // The tiles' grid, inside a scrolling row on the compact board; held while no signal shows.
  StrategyTileGrid grid_;
  Gtk::ScrolledWindow scroller_;
  gtk::JixKeyedChildren<JixGodsWarSignal::Kind, GodsWarSignalTile> tiles_;
  Gtk::Widget* latest_ = nullptr;
  Gtk::Label* latestTitle_ = nullptr;
  Gtk::Label* latestDetail_ = nullptr;
};

}  // namespace jix::strategy
