#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/raw_value_enum.hpp"

namespace jix::baccarat {

// How a ladder plan moves between its stages (0 to count - 1) after a settled bet.
enum class JixBaccaratLadderRule : std::uint8_t { winUpLossReset, lossUpWinDown };

[[nodiscard]] constexpr auto rawValueCases(JixBaccaratLadderRule) {
  using enum JixBaccaratLadderRule;
  return std::to_array<std::pair<JixBaccaratLadderRule, std::string_view>>({
      {winUpLossReset, "贏升一階・輸回首階"},
      {lossUpWinDown, "輸升一階・贏退一階"},
  });
}

[[nodiscard]] std::string_view note(JixBaccaratLadderRule rule);

struct JixBaccaratLadderStep {
  std::int64_t level = 0;
  bool stop = false;

  bool operator==(const JixBaccaratLadderStep&) const = default;
};

// The stage after a settled bet made at `level` on `side` whose round `winner` took, and whether
// the plan must stop. A tie or a cancelled round keeps the stage.
[[nodiscard]] JixBaccaratLadderStep next(JixBaccaratLadderRule rule, std::int64_t level, std::int64_t count,
                                         std::string_view winner, std::string_view side);

}  // namespace jix::baccarat
