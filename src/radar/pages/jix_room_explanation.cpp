#include "radar/pages/jix_room_explanation.hpp"

#include <cmath>

#include "platform/text.hpp"
#include "radar/store/cloud_radar_page.hpp"

namespace jix::radar {
namespace {

// A filter text: absent when empty, otherwise a usable number or invalid.
struct Bound {
  bool present = false;
  bool valid = true;
  double value = 0;
};

Bound readBound(std::string_view text) {
  if (text.empty()) return {};
  const auto value = CloudRadarFormat::filterNumber(text, 0);
  if (!value) return {.present = true, .valid = false};
  return {.present = true, .valid = true, .value = *value};
}

// The page's own filter rule lets a rate miss a bound by the shared tolerance; the explanation
// uses the same allowance, so that a room the service listed is never explained as failing.
bool rateAtLeast(double rate, double bound) { return rate >= bound - CloudRadarFormat::kReturnTolerance; }
bool rateAtMost(double rate, double bound) { return rate <= bound + CloudRadarFormat::kReturnTolerance; }

std::string sortText(std::string_view sort) {
  if (sort == "fresh") return "資料最近更新優先";
  if (sort == "high") return "返還率由高到低";
  if (sort == "volume") return "投注量由高到低";
  return "返還率由低到高";
}

std::string periodText(std::string_view period) { return period == "today" ? "今日歷史資料" : "近30天歷史資料"; }

}  // namespace

std::string JixRoomExplanation::display(double value) {
  std::string text = platform::text::formatFixed(value, 8);
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

JixRoomExplanation JixRoomExplanation::make(std::optional<double> percent, double volume, std::string_view minimum,
                                            std::string_view maximum, std::string_view minimumVolume,
                                            std::string_view period, std::string_view sort, bool sourceReady) {
  if (!sourceReady) return {false, "等待更新", {"資料更新後再確認候選"}};

  const Bound lowest = readBound(minimum);
  const Bound highest = readBound(maximum);
  const Bound leastVolume = readBound(minimumVolume);
  // Crossed bounds are judged before the room is, so they read as a filter to fix even for a room
  // that has no rate.
  const bool invalid = !std::isfinite(volume) || volume < 0 ||
                       (percent && (!std::isfinite(*percent) || *percent < 0)) || !lowest.valid || !highest.valid ||
                       !leastVolume.valid || (lowest.present && highest.present && lowest.value > highest.value);
  if (invalid) return {false, "確認條件", {"請確認篩選數值"}};

  const bool missesLowest = lowest.present && (!percent || !rateAtLeast(*percent, lowest.value));
  const bool missesHighest = highest.present && (!percent || !rateAtMost(*percent, highest.value));
  // Volumes are compared exactly, as the page's own filter rule compares them.
  const bool missesVolume = leastVolume.present && volume < leastVolume.value;
  if (missesLowest || missesHighest || missesVolume) return {false, "條件已變更", {"此房未符合目前篩選"}};

  if (lowest.present || highest.present || leastVolume.present) {
    JixRoomExplanation met{true, "符合條件", {}};
    if (lowest.present) met.reasons.push_back("返還率 ≥ " + display(lowest.value) + "%");
    if (highest.present) met.reasons.push_back("返還率 ≤ " + display(highest.value) + "%");
    if (leastVolume.present) met.reasons.push_back("投注量 ≥ " + display(leastVolume.value));
    return met;
  }
  return {true, "尚未設定條件", {percent ? sortText(sort) : "此房尚無返還率", periodText(period)}};
}

}  // namespace jix::radar
