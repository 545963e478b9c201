#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "baccarat/model/t9_baccarat_result.hpp"

namespace jix::baccarat {

// Counts over the observed results of one table. Invalid results are left out entirely.
struct BaccaratObservationSummary {
  std::int64_t rounds = 0;
  std::int64_t banker = 0;
  std::int64_t player = 0;
  std::int64_t tie = 0;
  std::array<std::int64_t, 13> rankCounts{};  // entry i: cards of rank i + 1 seen

  [[nodiscard]] std::int64_t cards() const;
  [[nodiscard]] static BaccaratObservationSummary make(const std::vector<T9BaccaratResult>& results);

  friend bool operator==(const BaccaratObservationSummary&, const BaccaratObservationSummary&) = default;
};

}  // namespace jix::baccarat
