#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "strategy/store/jix_strategy_context.hpp"
#include "strategy/store/jix_strategy_kind.hpp"
#include "strategy/store/jix_strategy_settings.hpp"

namespace jix::strategy {

// Pure evaluation of one plan on one context; the strategy store calls it on every context and
// every clock tick and publishes what it returns.
struct JixStrategyEvaluator {
  JixStrategyEvaluator() = delete;

  // `ladderApproval` and `ladderConfirmedAt` (oldest first) are the user's stage confirmations in
  // this segment; only the ladder reads them.
  [[nodiscard]] static JixStrategyResult evaluate(JixStrategyKind kind, const JixStrategySettings& settings,
                                                  const JixStrategyAnchor& anchor, const JixStrategyContext& context,
                                                  std::int64_t now, int ladderApproval,
                                                  const std::vector<std::int64_t>& ladderConfirmedAt);
  // The same over `rounds` in place of the context's rounds. A slot plan counts only the rounds of
  // the anchor's scope whose ids the anchor does not exclude, and a round of an excluded id can
  // only hide another of that id: a caller may pass just those rounds, kept between evaluations,
  // and gets the result of the whole list. The baccarat plans read every round of the scope.
  [[nodiscard]] static JixStrategyResult evaluate(JixStrategyKind kind, const JixStrategySettings& settings,
                                                  const JixStrategyAnchor& anchor, const JixStrategyContext& context,
                                                  const JixStrategyRounds& rounds, std::int64_t now, int ladderApproval,
                                                  const std::vector<std::int64_t>& ladderConfirmedAt);

  // The length of the trailing run of equal results once ties are removed; 0 for an empty list,
  // a list of ties only, or a list holding anything but "banker", "player" and "tie".
  [[nodiscard]] static int sameSideRun(const std::vector<std::string>& history);
  // The side the plan watches next, or nothing.
  [[nodiscard]] static std::optional<std::string> direction(JixStrategyKind kind,
                                                            const std::vector<std::string>& history,
                                                            JixBaccaratPace pace);

  // The rounds of the anchor's scope settled by `now`, by settlement time and then id, each id
  // once (its earliest record). Shared with the Gods-of-War evaluator, which passes `keep` to drop
  // the records it cannot use before the repeats go, so that such a record does not hide a later,
  // usable record of the same round.
  [[nodiscard]] static std::vector<const JixStrategyRound*> selectRounds(
      const JixStrategyAnchor& anchor, const JixStrategyContext& context, std::int64_t now,
      const std::function<bool(const JixStrategyRound&)>& keep = {});
  [[nodiscard]] static std::vector<const JixStrategyRound*> selectRounds(
      const JixStrategyAnchor& anchor, const JixStrategyRounds& rounds, std::int64_t now,
      const std::function<bool(const JixStrategyRound&)>& keep = {});
};

}  // namespace jix::strategy
