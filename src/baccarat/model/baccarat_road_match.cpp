/*
 * Builds a match's display texts from its pattern, length and next side, using the filter's title
 * for the pattern name.
 */
#include "baccarat/model/baccarat_road_match.hpp"

namespace jix::baccarat {

// Any `nextSide` other than "banker" shows as the player side.
std::string_view BaccaratRoadMatch::sideTitle() const { return nextSide == "banker" ? "莊" : "閒"; }

std::string BaccaratRoadMatch::title() const {
  const std::string count = std::to_string(length);
  if (isShapePattern(pattern)) {
    return std::string(baccarat::title(pattern)) + " " + count + " 局";
  }
  // Heavy titles show the length as a share of ten, for example 7/10.
  return std::string(baccarat::title(pattern)) + " " + count + "/10";
}

std::string BaccaratRoadMatch::direction() const { return "下一局觀察：" + std::string(sideTitle()); }

std::string BaccaratRoadMatch::reason() const {
  const std::string count = std::to_string(length);
  const std::string side(sideTitle());
  switch (pattern) {
    case BaccaratRoadFilter::dragon: return "最近連續 " + count + " 局" + side + "，跟勢觀察。";
    case BaccaratRoadFilter::singleJump: return "最近 " + count + " 局交替，延續單跳看" + side + "。";
    case BaccaratRoadFilter::doubleJump: return "莊閒每兩局交替，下一格看" + side + "。";
    case BaccaratRoadFilter::all:
    case BaccaratRoadFilter::bankerHeavy:
    case BaccaratRoadFilter::playerHeavy: break;
  }
  // The heavy patterns, and `all`, share this text built from the count and side.
  return "近 10 局有 " + count + " 局" + side + "，觀察同方。";
}

}  // namespace jix::baccarat
