#include "baccarat/store/baccarat_round_records.hpp"

#include <algorithm>
#include <utility>

#include "baccarat/model/baccarat_round_key.hpp"

namespace jix::baccarat {

bool BaccaratRoundRecords::contains(std::int64_t tableID, const std::string& roundID) const {
  return std::any_of(records_.begin(), records_.end(), [&](const T9BaccaratRound& record) {
    return record.tableID == tableID && record.roundID == roundID;
  });
}

const T9BaccaratResult* BaccaratRoundRecords::seen(const std::string& key) const {
  const auto found = seen_.find(key);
  return found == seen_.end() ? nullptr : &found->second;
}

std::unordered_map<std::string, const T9BaccaratRound*> BaccaratRoundRecords::byKey() const {
  std::unordered_map<std::string, const T9BaccaratRound*> index;
  index.reserve(records_.size());
  for (const auto& record : records_) {
    index.emplace(record.id(), &record);
  }
  return index;
}

void BaccaratRoundRecords::remember(const T9BaccaratResult& result, std::int64_t tableID, const std::string& roundID,
                                    std::int64_t observedAt) {
  std::string key = BaccaratRoundKey::make(tableID, roundID);
  seen_[key] = result;
  seenOrder_.push_back(std::move(key));
  const auto position =
      std::upper_bound(records_.begin(), records_.end(), observedAt,
                       [](std::int64_t at, const T9BaccaratRound& record) { return at < record.observedAt; });
  records_.insert(position, T9BaccaratRound{tableID, roundID, result, observedAt});
  if (records_.size() > kMaxRecords) {
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(records_.size() - kMaxRecords));
  }
  while (seenOrder_.size() > kMaxSeenKeys) {
    seen_.erase(seenOrder_.front());
    conflicts_.erase(seenOrder_.front());
    seenOrder_.pop_front();
  }
}

void BaccaratRoundRecords::withdraw(std::int64_t tableID, const std::string& roundID) {
  std::erase_if(records_,
                [&](const T9BaccaratRound& record) { return record.tableID == tableID && record.roundID == roundID; });
  conflicts_.insert(BaccaratRoundKey::make(tableID, roundID));
}

void BaccaratRoundRecords::noteCancelled(const std::string& key, std::int64_t at) {
  cancelled_[key] = at;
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
                                 bool review) {
  records_ = std::move(records);
  seen_.clear();
  seenOrder_.clear();
  for (const auto& record : records_) {
    std::string key = record.id();
    seen_[key] = record.result;
    seenOrder_.push_back(std::move(key));
  }
  conflicts_ = std::unordered_set<std::string>(conflicts.begin(), conflicts.end());
  hasConflicts_ = review;
}

void BaccaratRoundRecords::clear() {
  records_.clear();
  hasConflicts_ = false;
  seen_.clear();
  seenOrder_.clear();
  conflicts_.clear();
  cancelled_.clear();
}

}  // namespace jix::baccarat
