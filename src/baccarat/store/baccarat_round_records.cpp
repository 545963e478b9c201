/*
 * Keeps accepted rounds in one list ordered by observation time, a per-table copy of the same
 * order, and maps keyed by round key: seen results, accept times, conflicts and cancellations.
 * remember() inserts one round and trims every structure to its cap; withdraw() removes one and
 * marks it a conflict; adopt() replaces the records with a loaded list. A key-to-position lookup,
 * built on first use, stores positions offset by `base`, so dropping the oldest records only
 * raises `base`. `revision_` counts every change to the records, `reshapes_` only withdrawals,
 * adoptions and clears.
 */
#include "baccarat/store/baccarat_round_records.hpp"

#include <algorithm>
#include <utility>

#include "baccarat/model/baccarat_round_key.hpp"

namespace jix::baccarat {

bool BaccaratRoundRecords::forEachRecordedSince(
    std::uint64_t count, const std::function<void(std::int64_t, const std::string&)>& each) const {
  // `count` is an earlier value of the total recorded count. With 10 recorded and 5 recent rounds
  // kept, count 7 walks the last 3; count 4 would need 6 and fails, as does count 11.
  if (count > recorded_ || recorded_ - count > recentRounds_.size()) {
    return false;
  }
  for (auto round = recentRounds_.end() - static_cast<std::ptrdiff_t>(recorded_ - count); round != recentRounds_.end();
       ++round) {
    each(round->first, round->second);
  }
  return true;
}

bool BaccaratRoundRecords::contains(std::int64_t tableID, const std::string& roundID) const {
  // A linear scan of all records, not the keyed lookup.
  return std::any_of(records_.begin(), records_.end(), [&](const T9BaccaratRound& record) {
    return record.tableID == tableID && record.roundID == roundID;
  });
}

const T9BaccaratResult* BaccaratRoundRecords::seen(const std::string& key) const {
  const auto found = seen_.find(key);
  return found == seen_.end() ? nullptr : &found->second;
}

const T9BaccaratRound* BaccaratRoundRecords::record(const std::string& key) const {
  // When a key occurs at more than one position, emplace keeps the first and `duplicates` is set.
  if (!positions_) {
    Positions positions;
    positions.indexes.reserve(records_.size());
    for (std::size_t position = 0; position < records_.size(); ++position) {
      positions.duplicates =
          !positions.indexes.emplace(records_[position].id(), position).second || positions.duplicates;
    }
    positions_ = std::move(positions);
  }
  const auto found = positions_->indexes.find(key);
  // Stored positions are absolute, so the index into records_ is the stored value minus `base`.
  return found == positions_->indexes.end() ? nullptr : &records_[found->second - positions_->base];
}

std::span<const T9BaccaratRound> BaccaratRoundRecords::tableRecords(std::int64_t tableID) const {
  const auto found = tables_.find(tableID);
  return found == tables_.end() ? std::span<const T9BaccaratRound>() : std::span<const T9BaccaratRound>(found->second);
}

// A key with no accept time is reported as accepted at `now`.
std::int64_t BaccaratRoundRecords::acceptedAt(const std::string& key, std::int64_t now) const {
  const auto found = acceptedAt_.find(key);
  return found == acceptedAt_.end() ? now : found->second;
}

void BaccaratRoundRecords::remember(const T9BaccaratResult& result, std::int64_t tableID, const std::string& roundID,
                                    std::int64_t observedAt, std::int64_t now) {
  std::string key = BaccaratRoundKey::make(tableID, roundID);
  seen_[key] = result;
  acceptedAt_[key] = now;
  // upper_bound places the round after every record observed at or before `observedAt`. With times
  // 10, 20, 20, 30 and a new 20, it goes in at index 3, so equal times stay in arrival order.
  const auto position =
      std::upper_bound(records_.begin(), records_.end(), observedAt,
                       [](std::int64_t at, const T9BaccaratRound& record) { return at < record.observedAt; });
  // The lookup is kept in step rather than built again, which would make every key again: a
  // lobby's first roads record rounds out of time order, one per table event.
  if (positions_) {
    const auto at = static_cast<std::size_t>(position - records_.begin());
    if (at < records_.size()) {
      for (auto& entry : positions_->indexes) {
        // Every held position at or after the insertion point moves one later, matching the vector
        // insert below.
        if (entry.second - positions_->base >= at) {
          ++entry.second;
        }
      }
    }
    const auto [held, added] = positions_->indexes.emplace(key, positions_->base + at);
    if (!added) {
      positions_->duplicates = true;
      // For a repeated key the lookup keeps the earlier position, as the first build does.
      held->second = std::min(held->second, positions_->base + at);
    }
  }
  seenOrder_.push_back(std::move(key));
  records_.insert(position, T9BaccaratRound{tableID, roundID, result, observedAt});
  ++recorded_;
  recentRounds_.emplace_back(tableID, roundID);
  // Only the newest kMaxRecentRounds pairs are kept for forEachRecordedSince, while recorded_
  // keeps counting.
  if (recentRounds_.size() > kMaxRecentRounds) {
    recentRounds_.pop_front();
  }
  ++revision_;
  // The same place within the table's own list: after every round of that table observed no later.
  auto& table = tables_[tableID];
  const auto tablePosition =
      std::upper_bound(table.begin(), table.end(), observedAt,
                       [](std::int64_t at, const T9BaccaratRound& record) { return at < record.observedAt; });
  table.insert(tablePosition, T9BaccaratRound{tableID, roundID, result, observedAt});
  if (records_.size() > kMaxRecords) {
    // `dropped` ends the oldest records beyond the cap, one of them after a single insert that
    // crosses it.
    const auto dropped = records_.begin() + static_cast<std::ptrdiff_t>(records_.size() - kMaxRecords);
    // With a key held twice, the later record would have to take the dropped one's place.
    if (positions_ && positions_->duplicates) {
      positions_.reset();
    }
    for (auto record = records_.begin(); record != dropped; ++record) {
      const std::string key = record->id();
      // seen_ keeps the dropped key's result; only its accept time and lookup entry go.
      acceptedAt_.erase(key);
      if (positions_) {
        positions_->indexes.erase(key);
      }
      // The oldest records overall are the oldest of their tables too, so each is found first.
      auto& list = tables_[record->tableID];
      const auto same = std::find_if(list.begin(), list.end(),
                                     [&](const T9BaccaratRound& held) { return held.roundID == record->roundID; });
      if (same != list.end()) {
        list.erase(same);
      }
      if (list.empty()) {
        tables_.erase(record->tableID);
      }
    }
    if (positions_) {
      // Dropping from the front shifts every surviving index down by the count dropped, which
      // raising `base` stands for without touching entries.
      positions_->base += static_cast<std::size_t>(dropped - records_.begin());
    }
    records_.erase(records_.begin(), dropped);
  }
  // Seen keys are trimmed oldest first, and a trimmed key's conflict mark goes with it.
  while (seenOrder_.size() > kMaxSeenKeys) {
    seen_.erase(seenOrder_.front());
    conflicts_.erase(seenOrder_.front());
    seenOrder_.pop_front();
  }
}

void BaccaratRoundRecords::withdraw(std::int64_t tableID, const std::string& roundID) {
  // Every record of that table and round goes, repeats included.
  std::erase_if(records_,
                [&](const T9BaccaratRound& record) { return record.tableID == tableID && record.roundID == roundID; });
  ++revision_;
  if (const auto table = tables_.find(tableID); table != tables_.end()) {
    std::erase_if(table->second, [&](const T9BaccaratRound& record) { return record.roundID == roundID; });
    if (table->second.empty()) {
      tables_.erase(table);
    }
  }
  recordsChanged();
  ++reshapes_;
  std::string key = BaccaratRoundKey::make(tableID, roundID);
  acceptedAt_.erase(key);
  // The withdrawn key keeps its seen result and is recorded as a conflict.
  conflicts_.insert(key);
}

void BaccaratRoundRecords::noteCancelled(const std::string& key, std::int64_t at) {
  cancelled_[key] = at;
  // Over the cap, the entry with the earliest time is evicted, which may be the key just noted.
  if (cancelled_.size() <= kMaxCancelledRounds) {
    return;
  }
  // The first found wins a tie.
  auto earliest = cancelled_.begin();
  for (auto entry = cancelled_.begin(); entry != cancelled_.end(); ++entry) {
    if (entry->second < earliest->second) {
      earliest = entry;
    }
  }
  cancelled_.erase(earliest);
}

void BaccaratRoundRecords::adopt(std::vector<T9BaccaratRound> records, const std::vector<std::string>& conflicts,
                                 bool review, std::int64_t now) {
  adoptRecords(std::move(records), now);
  // assign drops repeated keys and keeps only the newest up to the list's capacity.
  conflicts_.assign(conflicts);
  hasConflicts_ = review;
}

void BaccaratRoundRecords::adopt(std::vector<T9BaccaratRound> records, BaccaratRoundConflicts conflicts, bool review,
                                 std::int64_t now) {
  adoptRecords(std::move(records), now);
  conflicts_ = std::move(conflicts);
  hasConflicts_ = review;
}

void BaccaratRoundRecords::adoptOwnWrite() {
  // Every record's key has its accepted time, and only a record's key has one.
  std::erase_if(seen_, [this](const auto& entry) { return !acceptedAt_.contains(entry.first); });
  std::erase_if(seenOrder_, [this](const std::string& key) { return !acceptedAt_.contains(key); });
}

// All seen results are discarded and rebuilt from the new records, so any key absent from the
// loaded list loses its result.
void BaccaratRoundRecords::adoptRecords(std::vector<T9BaccaratRound> records, std::int64_t now) {
  ++revision_;
  // The conflicts the callers take with the records change with them.
  ++reshapes_;
  records_ = std::move(records);
  rebuildTables();
  recordsChanged();
  seen_.clear();
  seenOrder_.clear();
  // A record this store already held keeps the time it was taken; one that only the file held is
  // taken now.
  std::unordered_map<std::string, std::int64_t> acceptedAt;
  for (const auto& record : records_) {
    std::string key = record.id();
    seen_[key] = record.result;
    const auto held = acceptedAt_.find(key);
    acceptedAt[key] = held == acceptedAt_.end() ? now : held->second;
    seenOrder_.push_back(std::move(key));
  }
  acceptedAt_ = std::move(acceptedAt);
}

void BaccaratRoundRecords::rebuildTables() {
  tables_.clear();
  for (const auto& record : records_) {
    // Each table's list follows the order of records_, so it is in time order only when the
    // adopted list is.
    tables_[record.tableID].push_back(record);
  }
}

void BaccaratRoundRecords::clear() {
  ++revision_;
  ++reshapes_;
  records_.clear();
  tables_.clear();
  recordsChanged();
  hasConflicts_ = false;
  seen_.clear();
  seenOrder_.clear();
  acceptedAt_.clear();
  conflicts_.clear();
  // Unlike adopt, clear also empties the cancelled rounds.
  cancelled_.clear();
}

}  // namespace jix::baccarat
