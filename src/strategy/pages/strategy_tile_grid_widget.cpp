/*
 * Lays a list of tiles into a GTK grid row by row, moving widgets already in the grid instead of
 * re-attaching them. Children no longer listed are removed first, new tiles are attached, and kept
 * ones have only their changed cell coordinates updated.
 */
#include "strategy/pages/strategy_tile_grid_widget.hpp"

#include <algorithm>

#include <gtk/gtk.h>

namespace jix::strategy {

StrategyTileGrid::StrategyTileGrid(int spacing, bool homogeneous) {
  set_column_spacing(spacing);
  set_row_spacing(spacing);
  set_column_homogeneous(homogeneous);
}

void StrategyTileGrid::arrange(const std::vector<Gtk::Widget*>& tiles, int columns) {
  // A column count below 1 is raised to 1, so the modulo and division below never divide by zero.
  columns = std::max(1, columns);
  // Children to remove are collected first, because removing while walking the siblings would
  // break the traversal.
  std::vector<Gtk::Widget*> gone;
  for (Gtk::Widget* child = get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    if (std::find(tiles.begin(), tiles.end(), child) == tiles.end()) gone.push_back(child);
  }
  for (Gtk::Widget* child : gone) remove(*child);
  for (std::size_t index = 0; index < tiles.size(); ++index) {
    Gtk::Widget& tile = *tiles[index];
    // Row-major placement: index 5 with 2 columns lands in column 1, row 2.
    const int column = static_cast<int>(index) % columns;
    const int row = static_cast<int>(index) / columns;
    if (tile.get_parent() != this) {
      attach(tile, column, row);
      continue;
    }
    // The grid's layout holds each child's cell: moving it there leaves the child in the grid.
    auto* cell = GTK_GRID_LAYOUT_CHILD(
        gtk_layout_manager_get_layout_child(gtk_widget_get_layout_manager(GTK_WIDGET(gobj())), tile.gobj()));
    if (gtk_grid_layout_child_get_column(cell) != column) gtk_grid_layout_child_set_column(cell, column);
    if (gtk_grid_layout_child_get_row(cell) != row) gtk_grid_layout_child_set_row(cell, row);
  }
}

}  // namespace jix::strategy
