#pragma once

#include <vector>

#include <gtkmm/grid.h>

namespace jix::strategy {

// A grid of tiles, a given number to a row, that a render lays out again in place: a kept tile
// moves to its new cell instead of being made again, so a change of columns keeps what the tiles
// hold (a half-typed amount, the focus) and a render that changes nothing touches nothing.
class StrategyTileGrid : public Gtk::Grid {
 public:
  StrategyTileGrid(int spacing, bool homogeneous);

  // Shows `tiles` in this order, `columns` to a row: a new tile is attached, a kept one moved only
  // when its cell changed, and any other child removed (a managed one goes with its removal).
  void arrange(const std::vector<Gtk::Widget*>& tiles, int columns);
};

}  // namespace jix::strategy
