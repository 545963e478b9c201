#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "baccarat/model/baccarat_road_match.hpp"

namespace jix::baccarat {

// A table the radar proposes to move to, pinned to the exact state it was proposed in so that it
// can be confirmed only while that state still holds.
struct BaccaratRadarCandidate {
  std::int64_t tableID = 0;
  std::string roundID;
  std::string sessionID;     // the store's reader session when the candidate was made
  std::string roadRevision;  // fingerprint of the road the pattern was read from
  BaccaratRoadFilter filter = BaccaratRoadFilter::all;
  std::optional<BaccaratRoadMatch> match;  // absent only under `all` on a table without pattern

  friend bool operator==(const BaccaratRadarCandidate&, const BaccaratRadarCandidate&) = default;
};

}  // namespace jix::baccarat
