#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "baccarat/model/raw_value_enum.hpp"

namespace jix::baccarat {

// How the stake of each advised bet is sized.
enum class JixBaccaratStakeStyle : std::uint8_t { fixed, percent, ladder };

template <>
struct RawValues<JixBaccaratStakeStyle> {
  static constexpr std::array<std::pair<JixBaccaratStakeStyle, std::string_view>, 3> kCases{{
      {JixBaccaratStakeStyle::fixed, "固定注額"},
      {JixBaccaratStakeStyle::percent, "本金比例"},
      {JixBaccaratStakeStyle::ladder, "階梯式"},
  }};
};

}  // namespace jix::baccarat
