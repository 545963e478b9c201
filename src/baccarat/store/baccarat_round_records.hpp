#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "baccarat/model/t9_baccarat_result.hpp"
#include "baccarat/model/t9_baccarat_round.hpp"
#include "baccarat/store/baccarat_round_conflicts.hpp"

namespace jix::baccarat {

// The verified public rounds of the origin the table store follows. Beside the records the
// history file keeps, it remembers the result of every round key it recorded (longer than the
// records themselves, so that a late final that disagrees is still noticed), the local time it
// took each record, the keys whose result was withdrawn or disputed, and the rounds cancelled
// before they were recorded, which the ladder journal settles.
class BaccaratRoundRecords {
 public:
  static constexpr std::size_t kMaxRecords = 4'096;
  static constexpr std::size_t kMaxSeenKeys = 8'192;
  static constexpr std::size_t kMaxCancelledRounds = 8'192;
  // Beyond this the oldest conflict entries are dropped, in the order they were recorded.
  static constexpr std::size_t kMaxConflicts = 8'192;

  // Ascending observation time.
  [[nodiscard]] const std::vector<T9BaccaratRound>& records() const { return records_; }
  // The records of one table, in the same order; valid until the next change of the records.
  [[nodiscard]] std::span<const T9BaccaratRound> tableRecords(std::int64_t tableID) const;
  // Some round was ever seen with two results or withdrawn; the history file keeps it as
  // `needsReview`.
  [[nodiscard]] bool hasConflicts() const { return hasConflicts_; }
  [[nodiscard]] const BaccaratRoundConflicts& conflicts() const { return conflicts_; }
  // Cancelled rounds with the local time the cancellation was taken.
  [[nodiscard]] const std::map<std::string, std::int64_t>& cancelledRounds() const { return cancelled_; }

  // Moves on with every change of what the history file holds (records, conflicts, review flag),
  // so that a write finished on another thread can tell whether memory is still what it copied.
  [[nodiscard]] std::uint64_t revision() const { return revision_; }

  // How many rounds were ever recorded, and a count that moves on with every other change of the
  // records or of the disputed keys (a read, a withdrawal, clearing). Together they let a reader
  // that walks its own entries after every table event look only at the rounds recorded since.
  [[nodiscard]] std::uint64_t recordedCount() const { return recorded_; }
  [[nodiscard]] std::uint64_t reshapes() const { return reshapes_; }
  // Calls `each` with the table and round of every round recorded after the first `count`, oldest
  // first; false, calling nothing, when they are no longer all kept.
  bool forEachRecordedSince(std::uint64_t count,
                            const std::function<void(std::int64_t, const std::string&)>& each) const;

  [[nodiscard]] bool contains(std::int64_t tableID, const std::string& roundID) const;
  // The result recorded for a round key, if any.
  [[nodiscard]] const T9BaccaratResult* seen(const std::string& key) const;
  [[nodiscard]] bool isConflict(const std::string& key) const { return conflicts_.contains(key); }
  // The record held for a round key (the earliest, should a file have held two), or nullptr.
  [[nodiscard]] const T9BaccaratRound* record(const std::string& key) const;
  // The local time at which this store took the record: when the intake recorded it, or when it
  // came in from the history file; `now` for one it does not hold. Hints and manual bets are fixed
  // in local time, so they settle against this, never against the page's own clock.
  [[nodiscard]] std::int64_t acceptedAt(const std::string& key, std::int64_t now) const;

  // Records a verified round, taken at `now`, in time order; the oldest records and keys go
  // beyond their caps.
  void remember(const T9BaccaratResult& result, std::int64_t tableID, const std::string& roundID,
                std::int64_t observedAt, std::int64_t now);
  // Removes every record of the round and marks its key as disputed, so it never records again.
  void withdraw(std::int64_t tableID, const std::string& roundID);
  void flagConflicts() {
    hasConflicts_ = true;
    ++revision_;
  }
  // A round cancelled before any result was recorded; beyond the cap the earliest goes.
  void noteCancelled(const std::string& key, std::int64_t at);

  // Takes what a history file holds (records in time order) in place of the records, the
  // recorded results, the disputed keys and the review flag. A record already held keeps the
  // time it was taken; one only the file held is taken at `now`. Cancelled rounds stay.
  void adopt(std::vector<T9BaccaratRound> records, const std::vector<std::string>& conflicts, bool review,
             std::int64_t now);
  // The same with a conflict list already in its recorded order.
  void adopt(std::vector<T9BaccaratRound> records, BaccaratRoundConflicts conflicts, bool review, std::int64_t now);
  // What adopting a file that holds exactly these records, conflicts and flag changes, without
  // rebuilding everything: the results of rounds no longer recorded (beyond the cap, withdrawn)
  // are forgotten.
  void adoptOwnWrite();
  void clear();

 private:
  void adoptRecords(std::vector<T9BaccaratRound> records, std::int64_t now);
  // Every change of records_ calls this, so that no lookup reads a stale position.
  void recordsChanged() { positions_.reset(); }
  void rebuildTables();

  static constexpr std::size_t kMaxRecentRounds = 256;

  std::uint64_t revision_ = 0;
  std::uint64_t recorded_ = 0;
  std::uint64_t reshapes_ = 0;
  // The last rounds recorded, oldest first: (table, round).
  std::deque<std::pair<std::int64_t, std::string>> recentRounds_;
  std::vector<T9BaccaratRound> records_;
  // The same records split by table, each list in record order. The radar and the live page read
  // one table's rounds for every card once a second; scanning all 4,096 records for each of 64
  // cards cost milliseconds, so every change of records_ keeps these lists in step instead.
  std::unordered_map<std::int64_t, std::vector<T9BaccaratRound>> tables_;
  // The position in records_ of each round key's first record. The guide and the ladder look up
  // their entries after every table event, many times a second; building this for all 4,096
  // records on each event cost more than the rest of the event. Built on the first lookup after a
  // read or a withdrawal, and kept in step when a round is recorded or the oldest go beyond the
  // cap. Positions, not pointers, so that a copy of this object stays right.
  struct Positions {
    // Each index less `base` is the position: dropping the oldest records moves `base` instead of
    // every index.
    std::unordered_map<std::string, std::size_t> indexes;
    std::size_t base = 0;
    // Some key is held by more than one record (a file may hold two).
    bool duplicates = false;
  };
  mutable std::optional<Positions> positions_;
  bool hasConflicts_ = false;
  std::unordered_map<std::string, T9BaccaratResult> seen_;
  std::unordered_map<std::string, std::int64_t> acceptedAt_;
  std::deque<std::string> seenOrder_;  // oldest first
  BaccaratRoundConflicts conflicts_{kMaxConflicts};
  std::map<std::string, std::int64_t> cancelled_;
};

}  // namespace jix::baccarat
