#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/raw_value_enum.hpp"

namespace jix::baccarat {

// One piece of next-bet advice. It only reminds: the user places every bet by hand.
struct JixBaccaratBudgetAdvice {
  enum class State : std::uint8_t { waiting, ready, targetReached, lossReached, insufficient, unsettled };

  State state = State::waiting;
  // The Traditional Chinese sentence shown with the advice.
  std::string detail;
  // Balance minus the balance at the start of the plan.
  std::int64_t netCents = 0;
  // Present when ready, and while waiting once a stake could be worked out.
  std::optional<std::int64_t> stakeCents;
  // "banker" or "player"; present only when ready.
  std::optional<std::string> side;

  // The plan has stopped for good.
  [[nodiscard]] bool terminal() const { return state == State::targetReached || state == State::lossReached; }

  bool operator==(const JixBaccaratBudgetAdvice&) const = default;
};

[[nodiscard]] constexpr auto rawValueCases(JixBaccaratBudgetAdvice::State) {
  using enum JixBaccaratBudgetAdvice::State;
  return std::to_array<std::pair<JixBaccaratBudgetAdvice::State, std::string_view>>({
      {waiting, "waiting"},
      {ready, "ready"},
      {targetReached, "targetReached"},
      {lossReached, "lossReached"},
      {insufficient, "insufficient"},
      {unsettled, "unsettled"},
  });
}

}  // namespace jix::baccarat
