#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/jix_theme.hpp"

namespace jix {

// The display identity of one supported game. The six rows are fixed; every other id has none.
struct JixGameBrand {
  std::string_view game;   // the game id
  std::string_view asset;  // the logo's name among the bundled icons ("icons/<asset>.svg")
  std::string_view title;
  std::string_view shortTitle;  // for tight places
  std::string_view provider;
  JixColourKey tint;

  // The row of `game`, compared whole and case-sensitively; nothing for an absent or unknown id.
  [[nodiscard]] static std::optional<JixGameBrand> find(std::optional<std::string_view> game);
  [[nodiscard]] static std::span<const JixGameBrand> all();
};

}  // namespace jix
