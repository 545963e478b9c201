/*
 * Keeps three maps keyed by table id, each with its own lifetime: states_ holds the published
 * tables, epochs_ holds the observation floors of their recorded rounds, and names_ holds labels.
 * stateFor is the only path here that adds a state, and it gives each new table the next
 * first-seen number, which visible uses to keep a stable order. Eviction removes one state
 * together with its epochs but keeps its label. clearTables drops states and labels and restarts
 * the numbering while the epochs stay, and clear drops all three maps.
 */
#include "baccarat/store/baccarat_table_registry.hpp"

#include <algorithm>

namespace jix::baccarat {

const T9BaccaratTable* BaccaratTableRegistry::find(std::int64_t id) const {
  const auto found = states_.find(id);
  return found == states_.end() ? nullptr : &found->second.table;
}

// The ids come out in ascending order because they are read from the map.
std::vector<std::int64_t> BaccaratTableRegistry::ids() const {
  std::vector<std::int64_t> ids;
  ids.reserve(states_.size());
  for (const auto& [id, state] : states_) {
    ids.push_back(id);
  }
  return ids;
}

const BaccaratTableState* BaccaratTableRegistry::state(std::int64_t id) const {
  const auto found = states_.find(id);
  return found == states_.end() ? nullptr : &found->second;
}

BaccaratTableState* BaccaratTableRegistry::state(std::int64_t id) {
  const auto found = states_.find(id);
  return found == states_.end() ? nullptr : &found->second;
}

BaccaratTableState& BaccaratTableRegistry::stateFor(std::int64_t id) {
  // try_emplace leaves an existing state untouched, so only a new table takes a number: tables 7
  // and then 3 get first-seen 0 and 1.
  auto [entry, added] = states_.try_emplace(id);
  if (added) {
    entry->second.firstSeen = nextOrder_++;
  }
  return entry->second;
}

BaccaratTableEpochs BaccaratTableRegistry::epochs(std::int64_t id) const {
  const auto found = epochs_.find(id);
  // An unknown table gets default epochs with no shuffle and a radar floor of 0, and none is
  // stored.
  return found == epochs_.end() ? BaccaratTableEpochs{} : found->second;
}

std::vector<T9BaccaratTable> BaccaratTableRegistry::visible(std::int64_t now, std::int64_t window) const {
  std::vector<const BaccaratTableState*> shown;
  for (const auto& [id, state] : states_) {
    // With a window of 1000 and a last event at 500, the table shows for now from 500 through
    // 1499, but not at 1500 or before 500.
    if (state.lastEventAt <= now && now - state.lastEventAt < window) {
      shown.push_back(&state);
    }
  }
  // The id breaks any tie on first-seen order, so the result does not depend on map order.
  std::stable_sort(shown.begin(), shown.end(), [](const BaccaratTableState* left, const BaccaratTableState* right) {
    return left->firstSeen != right->firstSeen ? left->firstSeen < right->firstSeen : left->table.id < right->table.id;
  });
  std::vector<T9BaccaratTable> tables;
  tables.reserve(shown.size());
  for (const BaccaratTableState* state : shown) {
    tables.push_back(state->table);
  }
  return tables;
}

void BaccaratTableRegistry::evictBeyondCap(std::optional<std::int64_t> shown, std::optional<std::int64_t> viewed) {
  // Only one table goes per call, so at two over the cap it takes two calls to get back under it.
  if (states_.size() <= kMaxTables) {
    return;
  }
  auto oldest = states_.end();
  for (auto entry = states_.begin(); entry != states_.end(); ++entry) {
    const std::int64_t id = entry->first;
    // A kept id that is nullopt never equals a real id, so it protects nothing.
    if (id == shown || id == viewed) {
      continue;
    }
    // Strictly older only: on a tie the first table found goes.
    if (oldest == states_.end() || entry->second.lastEventAt < oldest->second.lastEventAt) {
      oldest = entry;
    }
  }
  // When every table is a kept one, nothing is removed and the size stays above the cap.
  if (oldest == states_.end()) {
    return;
  }
  epochs_.erase(oldest->first);
  states_.erase(oldest);
}

void BaccaratTableRegistry::followWallClock(std::int64_t stepMs) {
  for (auto& [id, state] : states_) {
    // The epochs are left alone because the round times they are compared with do not move.
    state.lastEventAt += stepMs;
    state.table.checkedAt += stepMs;
    if (state.h5) {
      state.h5->changedAt += stepMs;
    }
  }
}

void BaccaratTableRegistry::clearTables() {
  states_.clear();
  names_.clear();
  // The numbering restarts because the states it ordered are gone.
  nextOrder_ = 0;
}

void BaccaratTableRegistry::clear() {
  clearTables();
  epochs_.clear();
}

}  // namespace jix::baccarat
