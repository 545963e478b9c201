#pragma once

#include <string>
#include <vector>

#include "baccarat/model/baccarat_road_match.hpp"

namespace jix::baccarat {

// Finds the recognised patterns at the end of a road ("banker", "player", "tie", oldest first).
struct BaccaratRoadEngine {
  BaccaratRoadEngine() = delete;

  // At most one shape match and one heavy match, shape first. A road holding any other token
  // yields nothing: a misread road must not show a pattern.
  [[nodiscard]] static std::vector<BaccaratRoadMatch> matches(const std::vector<std::string>& tokens);
};

}  // namespace jix::baccarat
