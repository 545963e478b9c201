#include "baccarat/pages/baccarat_card_grid.hpp"

#include <algorithm>

namespace jix::baccarat {

BaccaratCardGrid BaccaratCardGrid::at(int width, std::size_t cards, int minimum, int maximum) {
  const int room = std::max(width, 0);
  // A row narrower than one card's minimum still holds one card, as wide as the row.
  const int fitting = std::max(1, (room + kSpacing) / (std::max(minimum, 1) + kSpacing));
  // The fewest columns that keep every card within its maximum: a narrow card cuts its road and
  // its texts short, so extra room widens the cards before it adds a column.
  const int step = std::max(maximum, 1) + kSpacing;
  const int needed = (room + kSpacing + step - 1) / step;
  BaccaratCardGrid grid;
  grid.columns = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(std::clamp(needed, 1, fitting)), std::max<std::size_t>(cards, 1)));
  const int share = (room - kSpacing * (grid.columns - 1)) / grid.columns;
  grid.cardWidth = std::max(0, std::min(share, maximum));
  const int used = grid.columns * grid.cardWidth + kSpacing * (grid.columns - 1);
  grid.leading = std::max(0, (room - used) / 2);
  return grid;
}

int BaccaratCardGrid::rows(std::size_t cards) const {
  return static_cast<int>((cards + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
}

}  // namespace jix::baccarat
