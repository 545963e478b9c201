#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_road_match.hpp"
#include "baccarat/model/t9_baccarat_table.hpp"

namespace jix::baccarat {

// One table as the multi-table radar sees it at one moment.
struct BaccaratRadarReading {
  T9BaccaratTable table;
  std::vector<BaccaratRoadMatch> matches;  // empty while patterns are withheld
  bool fresh = false;
  std::int64_t observedCount = 0;  // results other than ties on the table's road

  [[nodiscard]] std::int64_t id() const { return table.id; }

  // Under `all` the first match; otherwise the match of that pattern.
  [[nodiscard]] std::optional<BaccaratRoadMatch> match(BaccaratRoadFilter filter) const;
  [[nodiscard]] std::string emptyReason() const;

  // True when `lhs` ranks before `rhs` under `filter`: open tables first, then shape patterns
  // before heavy ones, then the longer pattern, then the lower table id.
  [[nodiscard]] static bool priority(const BaccaratRadarReading& lhs, const BaccaratRadarReading& rhs,
                                     BaccaratRoadFilter filter);
  // The readings that show a pattern for `filter`, best first; equal readings keep their order.
  [[nodiscard]] static std::vector<BaccaratRadarReading> ranked(std::vector<BaccaratRadarReading> readings,
                                                                BaccaratRoadFilter filter);
  // Statuses in which a table shows no pattern: cancelled round, shuffling, closed, dealer away.
  [[nodiscard]] static bool withholdsPatterns(std::int64_t status);

  friend bool operator==(const BaccaratRadarReading&, const BaccaratRadarReading&) = default;

 private:
  [[nodiscard]] const BaccaratRoadMatch* find(BaccaratRoadFilter filter) const;
};

}  // namespace jix::baccarat
