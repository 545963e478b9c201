/*
 * Builds the strategy context snapshot for one game. Baccarat comes from the table store, RSG slot
 * games from the room scout plus the RSG round ledger, and every other game from the companion
 * feed. Each builder returns nullopt when its feed is not showing that game, stamps the check
 * time, and derives a scope string that changes with the table, room or observation epoch. Slot
 * rounds pass through a round cache that callers may keep across calls; the overloads without one
 * use a fresh cache each call. catchUp lets an RSG cache advance by a bounded limit.
 */
#include "strategy/store/jix_strategy_context_factory.hpp"

#include <algorithm>

#include "platform/text.hpp"
#include "strategy/store/jix_strategy_store_feeds.hpp"

namespace jix::strategy {
namespace {

using platform::text::formatInt;

// Table status codes as the baccarat feed reports them; the code relies only on these names.
constexpr std::int64_t kTakingBets = 101;
constexpr std::int64_t kRoundCancelled = 102;
constexpr std::int64_t kShuffling = 104;
constexpr std::int64_t kTableClosed = 105;
constexpr std::int64_t kDealerAway = 109;

std::optional<JixStrategyContext> makeBaccarat(std::int64_t checkedAt, const JixStrategyBaccaratFeed& store) {
  const auto tableID = store.activeTableID();
  if (!tableID) return std::nullopt;
  const baccarat::T9BaccaratTable* table = store.table(*tableID);
  if (!table) return std::nullopt;
  // Only records at or after the later of the last observed shuffle and the observation epoch
  // count. The floor is part of the scope, so a shuffle or a new epoch yields a different scope
  // string.
  const std::int64_t floor = std::max(store.observedShuffleAt(*tableID), store.strategyObservationEpoch());
  JixStrategyContext context;
  context.game = JixStrategyGame::baccarat;
  context.scope = store.sessionID() + ":" + formatInt(*tableID) + ":" + formatInt(floor);
  context.receivedAt = checkedAt;
  for (const auto& record : store.records()) {
    if (record.tableID != *tableID || record.observedAt < floor) continue;
    // Baccarat rounds start and settle at their observation time, carry the winner and have zero
    // cost and payout, the shape baccaratValid accepts.
    context.rounds.push_back({record.id(), context.scope, record.observedAt, record.observedAt, 0, 0,
                              record.result.winner, std::nullopt, false});
  }
  // The check time comes from a page and may lie anywhere in the int64 range; an age that does
  // not fit is not current.
  std::int64_t age = 0;
  // A negative age, meaning the table was checked after this check time, also counts as not
  // current, as does any age at or past the stale limit.
  const bool current = !__builtin_sub_overflow(checkedAt, table->checkedAt, &age) && age >= 0 &&
                       age < JixStrategyContextFactory::kBaccaratTableStaleMs;
  context.connected = store.connected() && current;
  const std::int64_t status = table->status;
  // Only the four blocking statuses clear readiness; any other status, unknown ones included,
  // counts as ready.
  context.ready = status != kRoundCancelled && status != kShuffling && status != kTableClosed && status != kDealerAway;
  context.bettingOpen = status == kTakingBets;
  context.hasRoundLedger = true;
  // Prefixing the table id keeps round ids of different tables apart.
  context.inProgressRoundID = formatInt(*tableID) + ":" + table->roundID;
  context.reviewRequired = table->needsReview;
  return context;
}

std::string rsgScope(const std::string& raw, const JixStrategyRsgFeed& ledger) {
  return raw + ":" + formatInt(ledger.observationEpoch());
}

// The game's rounds are read only while the room scout shows the game and the ledger is hooked
// to it.
bool readsRsgRounds(const std::string& raw, const JixStrategyRoomFeed& rooms, const JixStrategyRsgFeed& ledger) {
  return rooms.game() == raw && ledger.activeGame() == raw && ledger.hooked();
}

std::optional<JixStrategyContext> makeRsg(JixStrategyGame game, std::int64_t checkedAt,
                                          const JixStrategyRoomFeed& rooms, const JixStrategyRsgFeed& ledger,
                                          JixStrategyRoundCache& cache) {
  const std::string raw(rawValue(game));
  // The room scout decides whether a context exists at all; the ledger decides only whether rounds
  // are read.
  if (rooms.game() != raw) return std::nullopt;
  const auto activeGame = ledger.activeGame();
  const bool hooked = readsRsgRounds(raw, rooms, ledger);
  JixStrategyContext context;
  context.game = game;
  context.scope = rsgScope(raw, ledger);
  context.receivedAt = checkedAt;
  if (hooked) {
    auto taken = cache.rsgRounds(ledger, raw, context.scope);
    context.rounds = std::move(taken.rounds);
    context.hasExcludedHistory = taken.hasExcluded;
  }
  // A review of one RSG game says nothing about the rounds of another: only the game under
  // review pauses.
  const std::string phase = ledger.phase();
  // A failed ledger save pauses every RSG game. A review pauses only the game named for review, or
  // the active game while the ledger phase is review.
  context.reviewRequired =
      ledger.saveFailed() || ledger.reviewGame() == raw || (activeGame == raw && phase == "review");
  context.connected = rooms.thorConnected();
  // Without a hooked ledger the context can be ready with no rounds. With one, the ledger must be
  // observing and have no cost pending.
  context.ready =
      context.connected && !context.reviewRequired && (!hooked || (phase == "observing" && !ledger.hasPendingCost()));
  context.hasRoundLedger = hooked;
  // Stake and mode come from the on-screen display; without it they stay absent, which the
  // Gods-of-War evaluator treats as waiting for a mode.
  if (const auto display = rooms.thorHUD()) {
    context.stake = display->stake;
    context.mode = display->mode;
  }
  context.freeGameRunning = hooked && ledger.pendingFreeGame();
  return context;
}

std::optional<JixStrategyContext> makeAtg(JixStrategyGame game, std::int64_t checkedAt,
                                          const JixStrategyCompanionFeed& companion, JixStrategyRoundCache& cache) {
  const std::string raw(rawValue(game));
  const auto current = companion.current();
  // Both a matching companion game and a current spin state are needed.
  if (companion.game() != raw || !current) return std::nullopt;
  const std::string& room = current->room;
  JixStrategyContext context;
  context.game = game;
  context.scope = raw + ":" + room + ":" + formatInt(companion.strategyObservationEpoch());
  context.receivedAt = checkedAt;
  auto taken = cache.companionRounds(companion, raw, room, context.scope);
  context.rounds = std::move(taken.rounds);
  context.hasExcludedHistory = taken.hasExcluded;
  context.connected = companion.connected();
  const std::string state = companion.state();
  const bool saveFailed = companion.saveFailed();
  // A pending round, an active free game or a failed save each hold readiness back. A failed save
  // also requires review and drops the round ledger.
  context.ready = state == "ready" && !companion.hasPendingRound() && !current->freeActive && !saveFailed;
  context.reviewRequired = state == "review" || saveFailed;
  context.hasRoundLedger = !saveFailed;
  context.stake = current->stake;
  context.inProgressRoundID = raw + ":" + room + ":" + current->spinId;
  return context;
}

}  // namespace

std::optional<JixStrategyContext> JixStrategyContextFactory::make(JixStrategyGame game, std::int64_t checkedAt,
                                                                  const JixStrategyCompanionFeed& companion,
                                                                  const JixStrategyRoomFeed& rooms,
                                                                  const JixStrategyBaccaratFeed& baccarat,
                                                                  const JixStrategyRsgFeed& rsgRounds) {
  // A new cache per call means no cached rounds carry over between calls.
  JixStrategyRoundCache cache;
  return make(game, checkedAt, companion, rooms, baccarat, rsgRounds, cache);
}

std::optional<JixStrategyContext> JixStrategyContextFactory::make(JixStrategyGame game, std::int64_t checkedAt,
                                                                  const JixStrategyCompanionFeed& companion,
                                                                  const JixStrategyRoomFeed& rooms,
                                                                  const JixStrategyBaccaratFeed& baccarat,
                                                                  const JixStrategyRsgFeed& rsgRounds,
                                                                  JixStrategyRoundCache& cache) {
  if (game == JixStrategyGame::baccarat) return makeBaccarat(checkedAt, baccarat);
  if (isRsg(game)) return makeRsg(game, checkedAt, rooms, rsgRounds, cache);
  // Every game that is neither baccarat nor RSG goes to the companion builder.
  return makeAtg(game, checkedAt, companion, cache);
}

bool JixStrategyContextFactory::catchUp(JixStrategyGame game, const JixStrategyRoomFeed& rooms,
                                        const JixStrategyRsgFeed& rsgRounds, JixStrategyRoundCache& cache,
                                        std::size_t limit) {
  // Non-RSG games, and RSG games whose ledger is not being read, have nothing to catch up and
  // report true at once.
  if (!isRsg(game)) return true;
  const std::string raw(rawValue(game));
  if (!readsRsgRounds(raw, rooms, rsgRounds)) return true;
  return cache.catchUpRsg(rsgRounds, raw, rsgScope(raw, rsgRounds), limit);
}

bool JixStrategyContextFactory::catchUp(JixStrategyGame game, const slots::RoomScoutStore& rooms,
                                        const slots::RsgRoundStore& rsgRounds, JixStrategyRoundCache& cache,
                                        std::size_t limit) {
  // Wraps the stores in feed adapters and defers to the feed-based overload.
  return catchUp(game, RoomScoutFeed(rooms), RsgStoreFeed(rsgRounds), cache, limit);
}

std::optional<JixStrategyContext> JixStrategyContextFactory::make(JixStrategyGame game, std::int64_t checkedAt,
                                                                  const slots::GameCompanionStore& companion,
                                                                  const slots::RoomScoutStore& rooms,
                                                                  const baccarat::BaccaratStore& baccarat,
                                                                  const slots::RsgRoundStore& rsgRounds) {
  JixStrategyRoundCache cache;
  return make(game, checkedAt, companion, rooms, baccarat, rsgRounds, cache);
}

std::optional<JixStrategyContext> JixStrategyContextFactory::make(JixStrategyGame game, std::int64_t checkedAt,
                                                                  const slots::GameCompanionStore& companion,
                                                                  const slots::RoomScoutStore& rooms,
                                                                  const baccarat::BaccaratStore& baccarat,
                                                                  const slots::RsgRoundStore& rsgRounds,
                                                                  JixStrategyRoundCache& cache) {
  return make(game, checkedAt, CompanionStoreFeed(companion), RoomScoutFeed(rooms), BaccaratStoreFeed(baccarat),
              RsgStoreFeed(rsgRounds), cache);
}

}  // namespace jix::strategy
