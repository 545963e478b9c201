#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/t9_baccarat_table.hpp"
#include "baccarat/model/t9_h5_table_state.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix::baccarat {

// Everything the table store knows about one table of the reader source it follows.
struct BaccaratTableState {
  struct LegacyRoad {
    std::vector<std::string> tokens;  // oldest first
    std::int64_t readAt = 0;
  };
  struct H5Reading {
    T9H5TableState state;
    std::int64_t changedAt = 0;  // when the state last changed; the published table's time
  };

  T9BaccaratTable table;         // as published
  std::int64_t firstSeen = 0;    // order of first sight; the lobby keeps it
  std::int64_t lastEventAt = 0;  // `checkedAt` of the newest accepted event
  std::vector<std::string> h5Road;
  std::optional<LegacyRoad> legacyRoad;
  std::optional<H5Reading> h5;
};

// Since when the recorded rounds of one table count as observations. These outlive a reader
// refresh, which drops the table states, because the records they qualify outlive it too.
struct BaccaratTableEpochs {
  std::optional<std::int64_t> shuffleAt;  // first sight of the table's last shuffle
  std::int64_t radar = 0;                 // the radar reads no round recorded before this
};

// The tables the reader source reports, at most 64, each with its state in one entry. The store
// publishes it read-only as `tables()`.
class BaccaratTableRegistry {
 public:
  static constexpr std::size_t kMaxTables = platform::web::reader::liveBaccarat::kMaxTables;

  // ---- The published tables, read like a map from table id ----------------------------------

  [[nodiscard]] std::size_t size() const { return states_.size(); }
  [[nodiscard]] bool empty() const { return states_.empty(); }
  [[nodiscard]] bool contains(std::int64_t id) const { return states_.contains(id); }
  [[nodiscard]] std::size_t count(std::int64_t id) const { return states_.count(id); }
  // Throws std::out_of_range for a table that is not in the registry.
  [[nodiscard]] const T9BaccaratTable& at(std::int64_t id) const { return states_.at(id).table; }
  [[nodiscard]] const T9BaccaratTable* find(std::int64_t id) const;

  // ---- The store's own access -----------------------------------------------------------------

  [[nodiscard]] std::vector<std::int64_t> ids() const;
  [[nodiscard]] const BaccaratTableState* state(std::int64_t id) const;
  [[nodiscard]] BaccaratTableState* state(std::int64_t id);
  // The state of `id`; a new table gets the next first-seen order and an empty state.
  BaccaratTableState& stateFor(std::int64_t id);

  [[nodiscard]] const std::map<std::int64_t, std::string>& names() const { return names_; }
  void setName(std::int64_t id, const std::string& label) { names_[id] = label; }

  [[nodiscard]] BaccaratTableEpochs epochs(std::int64_t id) const;
  BaccaratTableEpochs& epochsFor(std::int64_t id) { return epochs_[id]; }

  // The tables with an event no older than `window` (and none from the future), in first-seen
  // order.
  [[nodiscard]] std::vector<T9BaccaratTable> visible(std::int64_t now, std::int64_t window) const;

  // Beyond the cap, forgets the table with the oldest last event that is neither of the two kept
  // ids; one table per call. Its label stays.
  void evictBeyondCap(std::optional<std::int64_t> shown, std::optional<std::int64_t> viewed);

  // The wall clock stepped by `stepMs`: each table's last event and the time it was shown since
  // move with it, so that the reader's next events are neither taken for late ones nor its
  // tables for stale or future ones. The epochs stay: they qualify recorded rounds, whose times
  // stay as they were taken.
  void followWallClock(std::int64_t stepMs);

  // The tables of a reader that went away; the epochs stay with the records.
  void clearTables();
  void clear();

 private:
  std::map<std::int64_t, BaccaratTableState> states_;
  std::map<std::int64_t, BaccaratTableEpochs> epochs_;
  std::map<std::int64_t, std::string> names_;
  std::int64_t nextOrder_ = 0;
};

}  // namespace jix::baccarat
