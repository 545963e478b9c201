#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/raw_value_enum.hpp"

namespace jix::baccarat {

// The live-baccarat platform a betting plan runs on. Several brands share the T9 provider.
enum class JixBaccaratPlatform : std::uint8_t { t9, rc, seven, dg, mt, allbet };

[[nodiscard]] constexpr auto rawValueCases(JixBaccaratPlatform) {
  using enum JixBaccaratPlatform;
  return std::to_array<std::pair<JixBaccaratPlatform, std::string_view>>({
      {t9, "T9 真人"},
      {rc, "RC 真人"},
      {seven, "七星真人"},
      {dg, "DG 真人"},
      {mt, "MT 真人"},
      {allbet, "歐博真人"},
  });
}

// The provider code that wallet snapshots and reader messages carry: "T9", "DG" or "MT".
[[nodiscard]] std::string_view code(JixBaccaratPlatform platform);
// The game id named after the provider, such as "T9-Baccarat".
[[nodiscard]] std::string_view detectedGame(JixBaccaratPlatform platform);
// Only platforms whose round identifiers the system can read support a manual plan.
[[nodiscard]] bool supportsManualPlan(JixBaccaratPlatform platform);
// Whether `round` has the whole form of a round identifier of this platform.
[[nodiscard]] bool acceptsRound(JixBaccaratPlatform platform, std::string_view round);

}  // namespace jix::baccarat
