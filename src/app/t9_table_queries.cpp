#include "app/t9_table_queries.hpp"

namespace jix {

// The store in this build keeps no tables, candidates or message times yet, so every answer is the
// one that lets no table switch start and records no healthy page for recovery.

bool BaccaratStoreT9Queries::qaStageSwitchMode() const { return false; }

bool BaccaratStoreT9Queries::qaStageSwitchAvailable() const { return false; }

bool BaccaratStoreT9Queries::confirmRadarCandidate(const baccarat::BaccaratRadarCandidate&) { return false; }

std::optional<bool> BaccaratStoreT9Queries::tableNeedsReview(std::int64_t) const { return std::nullopt; }

std::optional<std::int64_t> BaccaratStoreT9Queries::qaTableEventAt(std::int64_t) const { return std::nullopt; }

std::int64_t BaccaratStoreT9Queries::lastMessageAt() const { return 0; }

}  // namespace jix
