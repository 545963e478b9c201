/*
 * Adapts the session's baccarat, slot companion, RSG round and room scout stores to the read
 * interfaces that the strategy context is built from. Each method answers with a single call on
 * the store it wraps. Most values pass straight through. A few reduce a store's optional to a
 * yes-or-no flag, and two rebuild the store's current state into the feed's own struct, so a store
 * with nothing current yields nullopt.
 */
#include "strategy/engine/jix_strategy_store_feeds.hpp"

#include "baccarat/store/baccarat_store.hpp"
#include "slots/stores/game_companion_store.hpp"
#include "slots/stores/room_scout_store.hpp"
#include "slots/stores/rsg_round_store.hpp"

namespace jix::strategy {

std::optional<std::int64_t> BaccaratStoreFeed::activeTableID() const { return store_.activeTableID(); }
const baccarat::T9BaccaratTable* BaccaratStoreFeed::table(std::int64_t id) const { return store_.tables().find(id); }
const std::vector<baccarat::T9BaccaratRound>& BaccaratStoreFeed::records() const { return store_.records(); }
std::int64_t BaccaratStoreFeed::observedShuffleAt(std::int64_t tableID) const {
  return store_.observedShuffleAt(tableID);
}
std::int64_t BaccaratStoreFeed::strategyObservationEpoch() const { return store_.strategyObservationEpoch(); }
std::string BaccaratStoreFeed::sessionID() const { return store_.sessionID(); }
bool BaccaratStoreFeed::connected() const { return store_.connected(); }

std::optional<std::string> CompanionStoreFeed::game() const { return store_.game(); }
std::optional<JixStrategyCompanionFeed::Current> CompanionStoreFeed::current() const {
  const auto& current = store_.current();
  if (!current) return std::nullopt;
  // Only the room and the free-game flag come from the store. The first field is left empty and
  // the third is default-constructed, so a reader of this feed never gets a value there.
  return Current{std::nullopt, current->room, {}, current->freeActive};
}
bool CompanionStoreFeed::connected() const { return store_.connected(); }
std::string CompanionStoreFeed::state() const { return store_.state(); }
// Only whether a round is pending reaches the feed, not the round itself.
bool CompanionStoreFeed::hasPendingRound() const { return store_.pending().has_value(); }
bool CompanionStoreFeed::saveFailed() const { return store_.saveFailed(); }

std::optional<std::string> RsgStoreFeed::activeGame() const { return store_.activeGame(); }
bool RsgStoreFeed::saveFailed() const { return store_.saveFailed(); }
std::optional<std::string> RsgStoreFeed::reviewGame() const { return store_.reviewGame(); }
// A cost counts as pending exactly while the store holds a pending start time.
bool RsgStoreFeed::hasPendingCost() const { return store_.pendingStartedAt().has_value(); }

std::optional<std::string> RoomScoutFeed::game() const { return store_.game(); }
bool RoomScoutFeed::thorConnected() const { return store_.thorConnected(); }
std::optional<JixStrategyRoomFeed::Display> RoomScoutFeed::thorHUD() const {
  const auto& hud = store_.thorHUD();
  if (!hud) return std::nullopt;
  // Of the store's display reading, only stake and mode pass through; with no reading the feed
  // answers nullopt.
  return Display{hud->stake, hud->mode};
}

}  // namespace jix::strategy
