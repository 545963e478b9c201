#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "baccarat/model/raw_value_enum.hpp"

namespace jix::baccarat {

// Names where the watched side comes from; the table store works the side itself out.
enum class JixBaccaratPlanStrategy : std::uint8_t { patterns, shoe, banker, player, dragon, single, double_ };

template <>
struct RawValues<JixBaccaratPlanStrategy> {
  static constexpr std::array<std::pair<JixBaccaratPlanStrategy, std::string_view>, 7> kCases{{
      {JixBaccaratPlanStrategy::patterns, "自動牌型"},
      {JixBaccaratPlanStrategy::shoe, "牌靴模型"},
      {JixBaccaratPlanStrategy::banker, "平注莊家"},
      {JixBaccaratPlanStrategy::player, "平注閒家"},
      {JixBaccaratPlanStrategy::dragon, "跟長龍"},
      {JixBaccaratPlanStrategy::single, "單跳"},
      {JixBaccaratPlanStrategy::double_, "雙跳"},
  }};
};

// The display title; the two flat strategies read differently from their stored raw value.
[[nodiscard]] std::string_view title(JixBaccaratPlanStrategy strategy);
// The one-line explanation under the picker, also the reason shown while the condition is unmet.
[[nodiscard]] std::string_view note(JixBaccaratPlanStrategy strategy);

}  // namespace jix::baccarat
