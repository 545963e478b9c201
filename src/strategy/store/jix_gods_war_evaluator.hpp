#pragma once

#include <cstdint>
#include <string>

#include "strategy/store/jix_strategy_context.hpp"
#include "strategy/store/jix_strategy_settings.hpp"

namespace jix::strategy {

// The pure evaluator of the Gods-of-War signal plan: zero-payout streaks, return multiples and
// completed free games of the detected mode's rounds, over a window of the last roundLimit rounds.
struct JixGodsWarEvaluator {
  JixGodsWarEvaluator() = delete;

  [[nodiscard]] static JixStrategyResult evaluate(const JixStrategySettings& settings, const JixStrategyAnchor& anchor,
                                                  const JixStrategyContext& context, std::int64_t now);
  // The same over `rounds` in place of the context's rounds (see JixStrategyEvaluator::evaluate).
  [[nodiscard]] static JixStrategyResult evaluate(const JixStrategySettings& settings, const JixStrategyAnchor& anchor,
                                                  const JixStrategyContext& context, const JixStrategyRounds& rounds,
                                                  std::int64_t now);
  // "%.0f" when the value is a whole number (rounding half away from zero leaves it unchanged),
  // else "%.2f": 20 gives "20", 12.5 gives "12.50".
  [[nodiscard]] static std::string multiple(double value);
};

// The whole settings a run of the preset starts from: the preset's signals with a window of 30,
// a zero limit of 8 and a multiple of 20.
[[nodiscard]] JixStrategySettings settings(JixGodsWarPreset preset);

}  // namespace jix::strategy
