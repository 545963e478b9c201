#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "baccarat/model/baccarat_priority_selection.hpp"
#include "baccarat/model/baccarat_radar_candidate.hpp"
#include "baccarat/model/baccarat_road_filter.hpp"

namespace jix::baccarat {

// The recommended table the user last confirmed from the radar, with the pattern it showed at that
// moment: stored as the candidate, or the table a started switch moves the game to.
struct BaccaratFollowedPattern {
  BaccaratRadarCandidate candidate;
  bool switched = false;
  friend bool operator==(const BaccaratFollowedPattern&, const BaccaratFollowedPattern&) = default;
};

// What the baccarat panel remembers for its pages while it lives: the pending candidate, the last
// feedback sentence, the radar's toggles and chosen table, the history's paging and the road
// filter (the one value that is also persisted).
struct BaccaratPanelState {
  static constexpr std::int64_t kHistoryPage = 100;
  static constexpr std::int64_t kMaxHistoryLimit = 4'096;

  std::optional<BaccaratRadarCandidate> candidate;
  bool candidateStageSwitch = false;
  std::string feedback;
  bool onlyOpen = false;
  bool showAllTables = false;
  bool onlyCompleteModels = false;
  std::int64_t historyLimit = kHistoryPage;
  std::optional<std::string> expandedHistoryID;
  BaccaratPrioritySelection prioritySelection;
  std::string roadFilterRaw = "all";
  // Set by each successful confirmation of the recommended table, cleared by the confirmation of
  // any other table and with the candidate; the radar offers "重新找桌" while its recommendation
  // differs from it.
  std::optional<BaccaratFollowedPattern> followed;

  // The stored filter text, or `all` when it names no filter.
  [[nodiscard]] BaccaratRoadFilter roadFilter() const {
    return platform::fromRawValue<BaccaratRoadFilter>(roadFilterRaw).value_or(BaccaratRoadFilter::all);
  }

  friend bool operator==(const BaccaratPanelState&, const BaccaratPanelState&) = default;
};

}  // namespace jix::baccarat
