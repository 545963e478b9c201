#pragma once

#include "strategy/store/jix_strategy_feeds.hpp"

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

// The slot companion ledger of the two ATG games: its live view, its observation epoch and its
// settled records, with those an open review covers left out of the verified list.
class CompanionStoreFeed final : public JixStrategyCompanionFeed {
 public:
  explicit CompanionStoreFeed(const slots::GameCompanionStore& store) : store_(store) {}
  [[nodiscard]] std::optional<std::string> game() const override;
  [[nodiscard]] std::optional<Current> current() const override;
  [[nodiscard]] std::int64_t strategyObservationEpoch() const override;
  [[nodiscard]] std::vector<Record> verifiedRecords(const std::string& game, const std::string& room) const override;
  [[nodiscard]] std::size_t recordCount(const std::string& game, const std::string& room) const override;
  [[nodiscard]] bool connected() const override;
  [[nodiscard]] std::string state() const override;
  [[nodiscard]] bool hasPendingRound() const override;
  [[nodiscard]] bool saveFailed() const override;

 private:
  const slots::GameCompanionStore& store_;
};

// The RSG round ledger of the three RSG games: whether it is hooked into a game frame, its phase,
// the spin in progress and its settled records, with those under review left out of the
// verified list.
class RsgStoreFeed final : public JixStrategyRsgFeed {
 public:
  explicit RsgStoreFeed(const slots::RsgRoundStore& store) : store_(store) {}
  [[nodiscard]] std::optional<std::string> activeGame() const override;
  [[nodiscard]] bool hooked() const override;
  [[nodiscard]] std::int64_t observationEpoch() const override;
  [[nodiscard]] std::vector<Record> verifiedRecords(const std::string& game) const override;
  [[nodiscard]] std::size_t recordCount(const std::string& game) const override;
  [[nodiscard]] Span recordSpan(const std::string& game) const override;
  void forEachRecordIn(const std::string& game, std::uint64_t from, std::uint64_t to,
                       const std::function<void(Entry&&)>& visit) const override;
  [[nodiscard]] bool saveFailed() const override;
  [[nodiscard]] std::optional<std::string> reviewGame() const override;
  [[nodiscard]] std::string phase() const override;
  [[nodiscard]] bool hasPendingCost() const override;
  [[nodiscard]] bool pendingFreeGame() const override;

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
