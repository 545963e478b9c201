#pragma once

#include <cstddef>

namespace jix::baccarat {

// Where the radar's card grid puts its cards in a row of a given width. The fewest columns that
// keep the cards within their maximum width, as long as each keeps its minimum, and never more
// than there are cards, so that a short list widens its cards instead of leaving most of a wide
// row empty; the columns share the row up to the maximum, and a row its cards cannot fill is
// centred.
struct BaccaratCardGrid {
  static constexpr int kSpacing = 10;

  int columns = 1;
  int cardWidth = 0;
  int leading = 0;  // the room before the first column

  [[nodiscard]] static BaccaratCardGrid at(int width, std::size_t cards, int minimum, int maximum);
  [[nodiscard]] int rows(std::size_t cards) const;
  friend bool operator==(const BaccaratCardGrid&, const BaccaratCardGrid&) = default;
};

}  // namespace jix::baccarat
