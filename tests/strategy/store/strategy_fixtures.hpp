/*
 * Builders for strategy test data that share one base time and scope, so rounds, contexts and
 * anchors built separately still match each other. Round times step by 1,000 per index, so round
 * order follows index order. context() marks the context connected, ready and holding a round
 * ledger, so a test changes only the flag it checks.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.hpp"
#include "strategy/store/jix_strategy_context.hpp"

// Small builders for strategy contexts and rounds, so each test shows only what it varies.
namespace jix::strategy::testing {

inline constexpr std::int64_t kT0 = 1'700'000'000'000;
inline const std::string kScope = "scope-1";

// For index 3, the id is "r3", the round starts at kT0 + 3,000 and ends 500 later. The seventh
// field stays empty here; baccaratRound puts the winner in that position.
inline JixStrategyRound slotRound(int index, std::int64_t cost, std::int64_t payout, bool freeGame = false,
                                  std::optional<std::string> mode = std::nullopt) {
  const std::int64_t start = kT0 + 1'000 * index;
  return {"r" + platform::text::formatInt(index),
          kScope,
          start,
          start + 500,
          cost,
          payout,
          std::nullopt,
          std::move(mode),
          freeGame};
}

// Ids take the form "7:<index>". Start and end are the same instant, and cost and payout are zero.
inline JixStrategyRound baccaratRound(int index, const char* winner) {
  const std::int64_t at = kT0 + 1'000 * index;
  return {"7:" + platform::text::formatInt(index), kScope, at, at, 0, 0, std::string(winner), std::nullopt, false};
}

inline JixStrategyContext context(JixStrategyGame game, std::vector<JixStrategyRound> rounds, std::int64_t receivedAt) {
  JixStrategyContext result;
  result.game = game;
  result.scope = kScope;
  result.receivedAt = receivedAt;
  result.connected = true;
  result.ready = true;
  result.hasRoundLedger = true;
  result.rounds = std::move(rounds);
  return result;
}

// The anchor carries the shared scope, so it applies to rounds built by these helpers.
inline JixStrategyAnchor anchorAt(std::int64_t at, std::optional<std::string> mode = std::nullopt) {
  JixStrategyAnchor anchor;
  anchor.scope = kScope;
  anchor.at = at;
  anchor.mode = std::move(mode);
  return anchor;
}

}  // namespace jix::strategy::testing
