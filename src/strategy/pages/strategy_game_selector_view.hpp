#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>

#include "kit/jix_game_select_card_widget.hpp"
#include "strategy/pages/strategy_tile_grid_widget.hpp"
#include "strategy/store/jix_strategy_game.hpp"

namespace jix::strategy {

// The strategy page's game tiles, one per game of the selector, in rows that the page's width
// decides. The tiles are made once; a render moves the selection and the detected mark between
// them and lays them out again only when the columns change.
class StrategyGameSelector : public Gtk::ScrolledWindow {
 public:
  // Points between the tiles, across and down.
  static constexpr int kSpacing = 8;

  explicit StrategyGameSelector(std::function<void(JixStrategyGame)> choose);
  void bind(JixStrategyGame selected, bool compact, int columns, const std::optional<std::string>& detectedGame);
  // Scrolls the row so that the selected tile stands in its middle; nothing before it has a size.
  void centreSelection();

 private:
  struct Tile {
    JixStrategyGame game;
    Gtk::Button* button = nullptr;
    JixGameSelectCardWidget* card = nullptr;
    std::optional<JixGameSelectCard> shown;
  };

  StrategyTileGrid row_{kSpacing, false};
  std::vector<Tile> tiles_;
  Gtk::Widget* selected_ = nullptr;
  int columns_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace jix::strategy
