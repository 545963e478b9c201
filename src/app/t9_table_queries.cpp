/*
 * Answers each T9 question by forwarding it to the referenced store, which must outlive this
 * object; only tableNeedsReview adds a step of its own.
 */
#include "app/t9_table_queries.hpp"

namespace jix {

bool BaccaratStoreT9Queries::qaStageSwitchMode() const { return store_.qaStageSwitchMode(); }

bool BaccaratStoreT9Queries::qaStageSwitchAvailable() const { return store_.qaStageSwitchAvailable(); }

bool BaccaratStoreT9Queries::confirmRadarCandidate(const baccarat::BaccaratRadarCandidate& candidate) {
  return store_.confirmRadarCandidate(candidate);
}

std::optional<bool> BaccaratStoreT9Queries::tableNeedsReview(std::int64_t tableID) const {
  const baccarat::T9BaccaratTable* table = store_.table(tableID);
  // An unknown id yields nothing rather than false, so a caller can tell a missing table from one
  // that needs no review.
  if (table == nullptr) return std::nullopt;
  return table->needsReview;
}

std::optional<std::int64_t> BaccaratStoreT9Queries::qaTableEventAt(std::int64_t tableID) const {
  return store_.qaTableEventAt(tableID);
}

std::int64_t BaccaratStoreT9Queries::lastMessageAt() const { return store_.lastMessageAt(); }

std::optional<std::int64_t> BaccaratStoreT9Queries::lastMessageUptimeMs() const { return store_.lastMessageUptimeMs(); }

}  // namespace jix
