#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/t9_baccarat_result.hpp"
#include "baccarat/model/t9_shoe_ledger.hpp"
#include "baccarat/model/t9_shoe_row.hpp"

namespace jix::baccarat {

// Follows the shoe of a table the user does not have open. The reader sends such a table's
// public road, round, status and, when a round ends, its final result; the tracker turns that
// thinner stream into projections for a ledger of its own. A value owned by the table store.
struct T9PassiveShoeTracker {
  // Makes the generation of each new shoe; "pool-" and a random lowercase UUID by default.
  using GenerationSource = std::function<std::string()>;

  explicit T9PassiveShoeTracker(std::int64_t tableID, GenerationSource newGeneration = randomGeneration);

  T9ShoeLedger ledger;
  std::optional<T9ShoeLedger> completed;    // the last shoe of the table that was closed
  std::optional<std::int64_t> targetIndex;  // road position of the round that is open
  // The last reconciled round whose winner the public road did not show yet.
  std::optional<T9ShoeRow> liveTail;

  // True when the ledger accepted the resulting projection; a refused message changes nothing.
  bool ingest(const std::vector<std::string>& road, const std::string& roundID, std::int64_t status,
              const std::optional<T9BaccaratResult>& result, std::int64_t at);

  [[nodiscard]] static std::string randomGeneration();

 private:
  void startGeneration();

  std::int64_t tableID_;
  GenerationSource newGeneration_;
};

}  // namespace jix::baccarat
