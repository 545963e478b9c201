#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/store/jix_symbol_packet.hpp"

namespace jix::symbols {

// What the free-game price card shows for the prices the game displays.
struct RsgFeatureQuoteCard {
  static constexpr std::string_view kId = "rsg-feature-visible-quote";
  static constexpr std::string_view kTitle = "免費局價格";
  static constexpr std::string_view kFootnote = "遊戲畫面目前顯示的價格";

  struct Tile {
    std::string title;  // "普通" or "超級"
    std::string price;  // two decimals, no grouping
    bool selected = false;

    friend bool operator==(const Tile&, const Tile&) = default;
  };

  std::string modeLabel;
  std::vector<Tile> tiles;  // "free" first, then "super"; the first option of each only
  int titleSize = 18;
  int priceSize = 23;

  [[nodiscard]] static RsgFeatureQuoteCard make(const JixVisibleFeatureQuote& quote, bool compact);
  // Cents as a decimal amount with two places: 12345 → "123.45", computed in integers.
  [[nodiscard]] static std::string amount(std::int64_t cents);
};

}  // namespace jix::symbols
