/*
 * Formats the baccarat pages' figures, side words, side colours and elapsed times as strings.
 * Every number goes through the platform text formatter. signedPercent scales by 100 and hands the
 * result to signedFixed, so the two always agree on sign and rounding.
 */
#include "baccarat/pages/baccarat_panel_text.hpp"

#include "platform/text.hpp"

namespace jix::baccarat {

namespace text = platform::text;

std::string BaccaratPanelText::percent(double probability) { return text::formatFixed(probability * 100, 2) + "%"; }

std::string BaccaratPanelText::signedFixed(double value, int decimals) {
  std::string digits =
      text::formatFixed(value, decimals, text::Rounding::halfAwayFromZero, text::NegativeZero::keepSign);
  // With keepSign, the formatter writes the minus for every negative, including one that rounds to
  // zero. So a plus is added only when no minus is there, and an empty result becomes "+".
  if (digits.empty() || digits.front() != '-') digits.insert(digits.begin(), '+');
  return digits;
}

std::string BaccaratPanelText::signedPercent(double value, int decimals) {
  return signedFixed(value * 100, decimals) + "%";
}

std::string_view BaccaratPanelText::tokenTitle(std::string_view token) {
  if (token == "banker") return "莊";
  if (token == "player") return "閒";
  return "和";
}

JixColourKey BaccaratPanelText::sideColour(std::string_view side) {
  if (side == "banker") return JixColourKey::pink;
  if (side == "player") return JixColourKey::blue;
  return JixColourKey::accent;
}

std::string BaccaratPanelText::relativeTime(std::int64_t thenMs, std::int64_t nowMs) {
  constexpr std::int64_t kSecond = 1'000;
  constexpr std::int64_t kMinute = 60 * kSecond;
  constexpr std::int64_t kHour = 60 * kMinute;
  constexpr std::int64_t kDay = 24 * kHour;
  // A time from the future (a page clock slightly ahead) reads as just now rather than "in 2 s".
  const std::int64_t age = nowMs > thenMs ? nowMs - thenMs : 0;
  if (age < kSecond) return "剛剛";
  // Each band divides by its own unit with integer division. For example, 119 999 ms is past the
  // 60 000 ms minute bound, so it prints 119 999 / 60 000 = 1 minute, not 119 seconds.
  if (age < kMinute) return text::formatInt(age / kSecond) + " 秒前";
  if (age < kHour) return text::formatInt(age / kMinute) + " 分鐘前";
  if (age < kDay) return text::formatInt(age / kHour) + " 小時前";
  return text::formatInt(age / kDay) + " 天前";
}

}  // namespace jix::baccarat
