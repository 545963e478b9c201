#pragma once

#include <optional>
#include <string_view>

namespace jix::baccarat {

// The identifier and card-code shapes of the T9 live tables. They are plain character-class
// rules, checked by hand because the shoe ledger runs them over every card of every row each
// time it derives the cards left.
struct T9Identifiers {
  T9Identifiers() = delete;

  // A round identifier: one to eighteen ASCII digits without a leading zero ("^[1-9][0-9]{0,17}$").
  [[nodiscard]] static bool isRoundID(std::string_view text);
  // A shoe generation: 5 to 48 of a-z, 0-9 and "-" ("^[a-z0-9-]{5,48}$").
  [[nodiscard]] static bool isGeneration(std::string_view text);
  // The rank of a card code, a suit letter C, D, H or S followed by 1 to 13 without a leading
  // zero ("^[CDHS](?:[1-9]|1[0-3])$"); nothing for any other text.
  [[nodiscard]] static std::optional<int> cardRank(std::string_view code);
};

}  // namespace jix::baccarat
