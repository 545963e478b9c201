#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "strategy/store/jix_strategy_context.hpp"
#include "strategy/store/jix_strategy_feeds.hpp"
#include "strategy/store/jix_strategy_round_cache.hpp"
#include "strategy/store/jix_strategy_store_feeds.hpp"

namespace jix::strategy {

// Reads the live stores of the game in view into the context every plan is evaluated on. Only
// reads; returns nothing when the game's store does not currently describe that game.
struct JixStrategyContextFactory {
  JixStrategyContextFactory() = delete;

  // Connections older than this are not current: tables report every few seconds.
  static constexpr std::int64_t kBaccaratTableStaleMs = 15'000;

  [[nodiscard]] static std::optional<JixStrategyContext> make(JixStrategyGame game, std::int64_t checkedAt,
                                                              const JixStrategyCompanionFeed& companion,
                                                              const JixStrategyRoomFeed& rooms,
                                                              const JixStrategyBaccaratFeed& baccarat,
                                                              const JixStrategyRsgFeed& rsgRounds);
  // The same, extending or reusing the rounds kept in `cache` by the previous call instead of
  // reading the whole ledger again; the caller keeps one cache for the stores it reads.
  [[nodiscard]] static std::optional<JixStrategyContext> make(JixStrategyGame game, std::int64_t checkedAt,
                                                              const JixStrategyCompanionFeed& companion,
                                                              const JixStrategyRoomFeed& rooms,
                                                              const JixStrategyBaccaratFeed& baccarat,
                                                              const JixStrategyRsgFeed& rsgRounds,
                                                              JixStrategyRoundCache& cache);

  // Before `make` with `cache`: converts up to `limit` of the game's records the cache has not
  // converted yet, and answers false while more are left (the first read after a profile opens,
  // or after its list changed), so that a caller on the main loop makes the context on a later
  // turn instead of converting tens of thousands of records in one.
  [[nodiscard]] static bool catchUp(JixStrategyGame game, const JixStrategyRoomFeed& rooms,
                                    const JixStrategyRsgFeed& rsgRounds, JixStrategyRoundCache& cache,
                                    std::size_t limit);

  // The same over the session's stores.
  [[nodiscard]] static std::optional<JixStrategyContext> make(JixStrategyGame game, std::int64_t checkedAt,
                                                              const slots::GameCompanionStore& companion,
                                                              const slots::RoomScoutStore& rooms,
                                                              const baccarat::BaccaratStore& baccarat,
                                                              const slots::RsgRoundStore& rsgRounds);
  [[nodiscard]] static std::optional<JixStrategyContext> make(JixStrategyGame game, std::int64_t checkedAt,
                                                              const slots::GameCompanionStore& companion,
                                                              const slots::RoomScoutStore& rooms,
                                                              const baccarat::BaccaratStore& baccarat,
                                                              const slots::RsgRoundStore& rsgRounds,
                                                              JixStrategyRoundCache& cache);
  [[nodiscard]] static bool catchUp(JixStrategyGame game, const slots::RoomScoutStore& rooms,
                                    const slots::RsgRoundStore& rsgRounds, JixStrategyRoundCache& cache,
                                    std::size_t limit);
};

}  // namespace jix::strategy
