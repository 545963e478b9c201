/*
 * Gives each road filter its display title and rule text, and splits the patterns into shape and
 * heavy ones for ranking.
 */
#include "baccarat/model/baccarat_road_filter.hpp"

namespace jix::baccarat {

std::string_view title(BaccaratRoadFilter filter) {
  switch (filter) {
    case BaccaratRoadFilter::all: return "全部";
    case BaccaratRoadFilter::dragon: return "長龍";
    case BaccaratRoadFilter::singleJump: return "單跳";
    case BaccaratRoadFilter::doubleJump: return "雙跳";
    case BaccaratRoadFilter::bankerHeavy: return "莊多";
    case BaccaratRoadFilter::playerHeavy: return "閒多";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::string_view rule(BaccaratRoadFilter filter) {
  switch (filter) {
    // The thresholds in these rule texts (3, 4, two pairs, 7 of 10) restate the road engine's
    // constants and must change with them.
    case BaccaratRoadFilter::all: return "自動找出成形牌型，標記優先觀察桌。";
    case BaccaratRoadFilter::dragon: return "連續至少 3 局同方，觀察延續。";
    case BaccaratRoadFilter::singleJump: return "至少 4 局莊閒交替，觀察下一次跳轉。";
    case BaccaratRoadFilter::doubleJump: return "至少兩組成對交替，例如莊莊閒閒；觀察下一對。";
    case BaccaratRoadFilter::bankerHeavy: return "最近 10 局非和局中，莊至少 7 局。";
    case BaccaratRoadFilter::playerHeavy: return "最近 10 局非和局中，閒至少 7 局。";
  }
  return "";
}

// `all` and both heavy patterns are not shapes, so under ranking they sort after the shape
// patterns.
bool isShapePattern(BaccaratRoadFilter filter) {
  return filter == BaccaratRoadFilter::dragon || filter == BaccaratRoadFilter::singleJump ||
         filter == BaccaratRoadFilter::doubleJump;
}

}  // namespace jix::baccarat
