#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/t9_baccarat_round.hpp"
#include "baccarat/model/t9_baccarat_table.hpp"

// What the strategy context factory reads of the stores that feed it, and nothing more. Each
// store is seen through one narrow read interface, so the factory can be tested with fakes and
// does not depend on how a store computes these values.
namespace jix::strategy {

// The live-baccarat table store.
class JixStrategyBaccaratFeed {
 public:
  virtual ~JixStrategyBaccaratFeed() = default;
  [[nodiscard]] virtual std::optional<std::int64_t> activeTableID() const = 0;
  // The table of that id, or null when the store does not hold it.
  [[nodiscard]] virtual const baccarat::T9BaccaratTable* table(std::int64_t id) const = 0;
  // The recorded public rounds of all tables, in the store's order.
  [[nodiscard]] virtual const std::vector<baccarat::T9BaccaratRound>& records() const = 0;
  [[nodiscard]] virtual std::int64_t observedShuffleAt(std::int64_t tableID) const = 0;
  [[nodiscard]] virtual std::int64_t strategyObservationEpoch() const = 0;
  [[nodiscard]] virtual std::string sessionID() const = 0;
  [[nodiscard]] virtual bool connected() const = 0;
};

// The slot companion ledger of the two ATG games.
class JixStrategyCompanionFeed {
 public:
  struct Current {
    std::optional<double> stake;  // currency units
    std::string room;
    std::string spinId;
    bool freeActive = false;
  };
  struct Record {
    std::string id;  // game ":" room ":" spin id
    std::int64_t startedAt = 0;
    std::int64_t settledAt = 0;
    std::int64_t cost = 0;
    std::int64_t payout = 0;
    std::int64_t freeAwarded = 0;
  };

  virtual ~JixStrategyCompanionFeed() = default;
  [[nodiscard]] virtual std::optional<std::string> game() const = 0;
  [[nodiscard]] virtual std::optional<Current> current() const = 0;
  [[nodiscard]] virtual std::int64_t strategyObservationEpoch() const = 0;
  // Settled records of the game in the room, in the store's order, without those an open review
  // covers.
  [[nodiscard]] virtual std::vector<Record> verifiedRecords(const std::string& game, const std::string& room) const = 0;
  // How many settled records of the game in the room the store holds, reviewed or not.
  [[nodiscard]] virtual std::size_t recordCount(const std::string& game, const std::string& room) const = 0;
  // Changes whenever the settled records or the rounds an open review covers change, so a reader
  // may keep what it took from `verifiedRecords` and `recordCount` while it stays the same. A
  // ledger that cannot say answers nothing, and is read whole each time.
  [[nodiscard]] virtual std::optional<std::uint64_t> recordsRevision() const { return std::nullopt; }
  [[nodiscard]] virtual bool connected() const = 0;
  [[nodiscard]] virtual std::string state() const = 0;
  [[nodiscard]] virtual bool hasPendingRound() const = 0;
  [[nodiscard]] virtual bool saveFailed() const = 0;
};

// The RSG round ledger of the three RSG games.
class JixStrategyRsgFeed {
 public:
  struct Record {
    std::string id;  // game ":" serial
    std::int64_t startedAt = 0;
    std::int64_t settledAt = 0;
    std::int64_t cost = 0;
    std::int64_t payout = 0;
    bool freeGame = false;
    std::optional<std::string> mode;
  };

  // Where the ledger's list of records stands for one game. While `lineage` and `review` stay the
  // same and `lineage` is not 0, records were only appended at the end or dropped from the front:
  // the list holds the positions [first, end) of the lineage, and a record keeps its position and
  // its verification.
  struct Span {
    std::uint64_t lineage = 0;
    std::uint64_t review = 0;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
  };
  struct Entry {
    Record record;
    std::uint64_t position = 0;
    bool verified = false;  // no open review covers it
  };

  virtual ~JixStrategyRsgFeed() = default;
  [[nodiscard]] virtual std::optional<std::string> activeGame() const = 0;
  [[nodiscard]] virtual bool hooked() const = 0;
  [[nodiscard]] virtual std::int64_t observationEpoch() const = 0;
  [[nodiscard]] virtual std::vector<Record> verifiedRecords(const std::string& game) const = 0;
  [[nodiscard]] virtual std::size_t recordCount(const std::string& game) const = 0;
  // A ledger that cannot say how its list changed answers lineage 0, and is read whole each time.
  [[nodiscard]] virtual Span recordSpan(const std::string& /*game*/) const { return {}; }
  // Hands `visit` the records of `game` at positions from `from` up to `to` (or the end of the
  // list), in order. One at a time: a whole read of a ledger at its cap would otherwise build tens
  // of thousands of entries only to convert and drop them.
  virtual void forEachRecordIn(const std::string& /*game*/, std::uint64_t /*from*/, std::uint64_t /*to*/,
                               const std::function<void(Entry&&)>& /*visit*/) const {}
  [[nodiscard]] virtual bool saveFailed() const = 0;
  [[nodiscard]] virtual std::optional<std::string> reviewGame() const = 0;
  [[nodiscard]] virtual std::string phase() const = 0;
  [[nodiscard]] virtual bool hasPendingCost() const = 0;
  [[nodiscard]] virtual bool pendingFreeGame() const = 0;
};

// The room scout's reading of the RSG game display.
class JixStrategyRoomFeed {
 public:
  struct Display {
    std::optional<double> stake;  // currency units
    std::optional<std::string> mode;
  };

  virtual ~JixStrategyRoomFeed() = default;
  [[nodiscard]] virtual std::optional<std::string> game() const = 0;
  [[nodiscard]] virtual bool thorConnected() const = 0;
  [[nodiscard]] virtual std::optional<Display> thorHUD() const = 0;
};

}  // namespace jix::strategy
