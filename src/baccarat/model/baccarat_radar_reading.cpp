/*
 * Ranks the radar's table readings by the pattern each shows for a road filter, and picks the text
 * for a reading that shows none. `find` selects the first stored match the filter accepts, and
 * `match` copies it out. `priority` compares two readings through `find`, and `ranked` drops
 * readings without a match before stable-sorting the rest with `priority`. `emptyReason` checks
 * review, freshness and status in a fixed order.
 */
#include "baccarat/model/baccarat_radar_reading.hpp"

#include <algorithm>

#include "baccarat/model/baccarat_status_table.hpp"

namespace jix::baccarat {

// Returns a pointer into `matches`, valid only while this reading and its vector stay unchanged;
// under `all` any match qualifies, so the first element wins.
const BaccaratRoadMatch* BaccaratRadarReading::find(BaccaratRoadFilter filter) const {
  for (const auto& candidate : matches) {
    if (filter == BaccaratRoadFilter::all || candidate.pattern == filter) {
      return &candidate;
    }
  }
  return nullptr;
}

std::optional<BaccaratRoadMatch> BaccaratRadarReading::match(BaccaratRoadFilter filter) const {
  if (const auto* found = find(filter)) {
    return *found;
  }
  return std::nullopt;
}

bool BaccaratRadarReading::withholdsPatterns(std::int64_t status) {
  return status == BaccaratStatusTable::kRoundCancelled || status == BaccaratStatusTable::kShuffling ||
         status == BaccaratStatusTable::kTableClosed || status == BaccaratStatusTable::kDealerAway;
}

std::string BaccaratRadarReading::emptyReason() const {
  // A result awaiting review outranks staleness, which outranks a withholding status; only a
  // reviewed, fresh, open table reports its observed count.
  if (table.needsReview) {
    return "結果待核對";
  }
  if (!fresh) {
    return "資料待更新";
  }
  if (withholdsPatterns(table.status)) {
    return table.stage();
  }
  return "已觀察 " + std::to_string(observedCount) + " 局 · 牌型待形成";
}

bool BaccaratRadarReading::priority(const BaccaratRadarReading& lhs, const BaccaratRadarReading& rhs,
                                    BaccaratRoadFilter filter) {
  const auto* left = lhs.find(filter);
  const auto* right = rhs.find(filter);
  // A reading with a match ranks before one without, and two without compare equal, which keeps
  // the ordering strict for sorting.
  if (left == nullptr || right == nullptr) {
    return left != nullptr && right == nullptr;
  }
  const bool leftOpen = lhs.table.status == BaccaratStatusTable::kBettingOpen;
  const bool rightOpen = rhs.table.status == BaccaratStatusTable::kBettingOpen;
  if (leftOpen != rightOpen) {
    return leftOpen;
  }
  // Example: both open, a dragon of 3 against a banker-heavy of 8: the dragon ranks first despite
  // the shorter length.
  const bool leftShape = isShapePattern(left->pattern);
  const bool rightShape = isShapePattern(right->pattern);
  if (leftShape != rightShape) {
    return leftShape;
  }
  if (left->length != right->length) {
    return left->length > right->length;
  }
  // Last tie-break; equal ids compare equal, so `ranked` keeps their input order through
  // `stable_sort`.
  return lhs.table.id < rhs.table.id;
}

std::vector<BaccaratRadarReading> BaccaratRadarReading::ranked(std::vector<BaccaratRadarReading> readings,
                                                               BaccaratRoadFilter filter) {
  // Readings with no match are removed first, so the sort compares only readings that pass
  // `priority`'s null check.
  std::erase_if(readings, [filter](const BaccaratRadarReading& reading) { return reading.find(filter) == nullptr; });
  std::stable_sort(readings.begin(), readings.end(),
                   [filter](const auto& lhs, const auto& rhs) { return priority(lhs, rhs, filter); });
  return readings;
}

}  // namespace jix::baccarat
