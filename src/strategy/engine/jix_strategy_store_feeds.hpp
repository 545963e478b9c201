#pragma once

#include "strategy/engine/jix_strategy_feeds.hpp"

namespace jix::baccarat {
class BaccaratStore;
}
namespace jix::slots {
class GameCompanionStore;
class RoomScoutStore;
class RsgRoundStore;
}  // namespace jix::slots

// The read interfaces of the context factory over the session's stores.
namespace jix::strategy {

class BaccaratStoreFeed final : public JixStrategyBaccaratFeed {
 public:
  explicit BaccaratStoreFeed(const baccarat::BaccaratStore& store) : store_(store) {}
  [[nodiscard]] std::optional<std::int64_t> activeTableID() const override;
  [[nodiscard]] const baccarat::T9BaccaratTable* table(std::int64_t id) const override;
  [[nodiscard]] const std::vector<baccarat::T9BaccaratRound>& records() const override;
  [[nodiscard]] std::int64_t observedShuffleAt(std::int64_t tableID) const override;
  [[nodiscard]] std::int64_t strategyObservationEpoch() const override;
  [[nodiscard]] std::string sessionID() const override;
  [[nodiscard]] bool connected() const override;

 private:
  const baccarat::BaccaratStore& store_;
};

// Stands in for the slot companion ledger's read side until that store lands: it answers what
// the ledger publishes today (game, room, free-game flag, reader state, round in progress, save
// failure, connection) and reports no records, no stake, no spin id and epoch 0 for the rest, so
// plans on the ATG games see a ledger without rounds.
class CompanionStoreFeed final : public JixStrategyCompanionFeed {
 public:
  explicit CompanionStoreFeed(const slots::GameCompanionStore& store) : store_(store) {}
  [[nodiscard]] std::optional<std::string> game() const override;
  [[nodiscard]] std::optional<Current> current() const override;
  [[nodiscard]] std::int64_t strategyObservationEpoch() const override { return 0; }
  [[nodiscard]] std::vector<Record> verifiedRecords(const std::string&, const std::string&) const override {
    return {};
  }
  [[nodiscard]] std::size_t recordCount(const std::string&, const std::string&) const override { return 0; }
  [[nodiscard]] bool connected() const override;
  [[nodiscard]] std::string state() const override;
  [[nodiscard]] bool hasPendingRound() const override;
  [[nodiscard]] bool saveFailed() const override;

 private:
  const slots::GameCompanionStore& store_;
};

// Stands in for the RSG round ledger's read side until that store lands: it answers the active
// game, the game under review and the save failure, and reports the ledger as not hooked, so
// plans on the RSG games wait for a complete round feed.
class RsgStoreFeed final : public JixStrategyRsgFeed {
 public:
  explicit RsgStoreFeed(const slots::RsgRoundStore& store) : store_(store) {}
  [[nodiscard]] std::optional<std::string> activeGame() const override;
  [[nodiscard]] bool hooked() const override { return false; }
  [[nodiscard]] std::int64_t observationEpoch() const override { return 0; }
  [[nodiscard]] std::vector<Record> verifiedRecords(const std::string&) const override { return {}; }
  [[nodiscard]] std::size_t recordCount(const std::string&) const override { return 0; }
  [[nodiscard]] bool saveFailed() const override;
  [[nodiscard]] std::optional<std::string> reviewGame() const override;
  [[nodiscard]] std::string phase() const override { return {}; }
  [[nodiscard]] bool hasPendingCost() const override;
  [[nodiscard]] bool pendingFreeGame() const override { return false; }

 private:
  const slots::RsgRoundStore& store_;
};

// The room scout's reading of the RSG game display.
class RoomScoutFeed final : public JixStrategyRoomFeed {
 public:
  explicit RoomScoutFeed(const slots::RoomScoutStore& store) : store_(store) {}
  [[nodiscard]] std::optional<std::string> game() const override;
  [[nodiscard]] bool thorConnected() const override;
  [[nodiscard]] std::optional<Display> thorHUD() const override;

 private:
  const slots::RoomScoutStore& store_;
};

}  // namespace jix::strategy
