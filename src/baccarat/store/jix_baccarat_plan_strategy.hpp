#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/raw_value_enum.hpp"

namespace jix::baccarat {

// Names where the watched side comes from; the table store works the side itself out.
enum class JixBaccaratPlanStrategy : std::uint8_t { patterns, shoe, banker, player, dragon, single, double_ };

[[nodiscard]] constexpr auto rawValueCases(JixBaccaratPlanStrategy) {
  using enum JixBaccaratPlanStrategy;
  return std::to_array<std::pair<JixBaccaratPlanStrategy, std::string_view>>({
      {patterns, "自動牌型"},
      {shoe, "牌靴模型"},
      {banker, "平注莊家"},
      {player, "平注閒家"},
      {dragon, "跟長龍"},
      {single, "單跳"},
      {double_, "雙跳"},
  });
}

// The display title; the two flat strategies read differently from their stored raw value.
[[nodiscard]] std::string_view title(JixBaccaratPlanStrategy strategy);
// The one-line explanation under the picker, also the reason shown while the condition is unmet.
[[nodiscard]] std::string_view note(JixBaccaratPlanStrategy strategy);

}  // namespace jix::baccarat
