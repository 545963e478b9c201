#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/raw_value_enum.hpp"

namespace jix::baccarat {

// How the stake of each advised bet is sized.
enum class JixBaccaratStakeStyle : std::uint8_t { fixed, percent, ladder };

[[nodiscard]] constexpr auto rawValueCases(JixBaccaratStakeStyle) {
  using enum JixBaccaratStakeStyle;
  return std::to_array<std::pair<JixBaccaratStakeStyle, std::string_view>>({
      {fixed, "固定注額"},
      {percent, "本金比例"},
      {ladder, "階梯式"},
  });
}

}  // namespace jix::baccarat
