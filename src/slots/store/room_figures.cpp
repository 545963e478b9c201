/*
 * Implements the rules for room figures: amount bounds, the 30-day label check, the picker titles
 * and the JSON forms of totals, periods and display readings. The validity checks of RoomTotals
 * and ThorVisibleHUD share one bound test. That test rejects NaN, infinities and negatives before
 * comparing against a limit. Each toJson writes the same keys its fromJson reads and leaves absent
 * optionals out.
 */
#include "slots/store/room_figures.hpp"

#include <glib.h>
#include <re2/re2.h>

#include <cmath>
#include <memory>

#include "platform/text.hpp"

namespace jix::slots {

namespace {

namespace json = platform::json;

// Used by both valid() checks. RoomTotals passes inclusive, so kMaxAmount itself is allowed;
// ThorVisibleHUD passes exclusive, so kDisplayLimit is refused. A negative zero passes because -0
// < 0 is false.
bool isAmountWithin(double value, double limit, bool inclusive) {
  if (!std::isfinite(value) || value < 0) return false;
  return inclusive ? value <= limit : value < limit;
}

// Unicode white space, as a provider's label may carry it anywhere: the ASCII controls, the next
// line character and every space separator (no-break, ideographic, thin and the rest).
const re2::RE2& whiteSpace() {
  static const re2::RE2 pattern("[\\t\\n\\x{0B}\\f\\r\\x{85}\\p{Z}]");
  return pattern;
}

// Takes ownership of GLib's allocation and frees it on return; a null result becomes an empty
// string.
std::string lowerCased(const std::string& text) {
  // GLib maps with the full Unicode case tables, including the mappings that change the length.
  const std::unique_ptr<gchar, decltype(&g_free)> lowered(g_utf8_strdown(text.data(), static_cast<gssize>(text.size())),
                                                          &g_free);
  return lowered ? std::string(lowered.get()) : std::string();
}

}  // namespace

bool isRoomNumber(std::string_view text) {
  static const platform::text::Pattern pattern(
      "\\d{1," + platform::text::formatInt(platform::web::reader::roomNumber::kMaxDigits) + "}");
  return pattern.matches(text);
}

bool RoomTotals::valid() const {
  return isAmountWithin(bet, kMaxAmount, true) && isAmountWithin(win, kMaxAmount, true);
}

std::optional<double> RoomTotals::percent() const {
  // Written as !(bet > 0) rather than bet <= 0 so that a NaN bet also gives nothing. Example: bet
  // 200 and win 150 give 75.
  if (!(bet > 0)) return std::nullopt;
  return win / bet * 100;
}

RoomTotals RoomTotals::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  return {reader.requireDouble("bet"), reader.requireDouble("win")};
}

json::Value RoomTotals::toJson() const { return json::Value{{"bet", bet}, {"win", win}}; }

bool RoomPeriod::verified30() const {
  static const platform::text::Pattern kThirtyDays("(?:(?:近|最近)30(?:天|日)(?:平均)?|(?:last|past|rolling)30days)");
  // The cheap field checks run before any text work: kind, days and source must all match exactly.
  if (kind != kRollingDays || days != 30 || source != kVisibleProviderLabel) return false;
  // The label is confirmed as UTF-8 before the regex and GLib's case mapping see it.
  if (!platform::text::isValidUtf8(label)) return false;
  std::string normalised = label;
  // Example: "Last 30 Days" loses its spaces to become "Last30Days", is lower-cased to
  // "last30days" and matches; "Last 7 Days" does not.
  re2::RE2::GlobalReplace(&normalised, whiteSpace(), "");
  return kThirtyDays.matches(lowerCased(normalised));
}

RoomPeriod RoomPeriod::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  RoomPeriod period;
  period.kind = reader.requireString("kind");
  period.days = reader.optionalInt("days");
  period.label = reader.requireString("label");
  period.source = reader.requireString("source");
  return period;
}

json::Value RoomPeriod::toJson() const {
  json::Value value{{"kind", kind}, {"label", label}, {"source", source}};
  if (days) value["days"] = *days;
  return value;
}

std::string_view title(ScoutPeriod period) {
  switch (period) {
    case ScoutPeriod::rolling30: return "近30天";
    case ScoutPeriod::today: return "今日";
    case ScoutPeriod::provider: return "來源統計";
  }
  // Reached only for a value outside the enum, giving an empty title.
  return {};
}

std::string_view title(ScoutSort sort) {
  switch (sort) {
    case ScoutSort::low: return "返還率低到高";
    case ScoutSort::high: return "返還率高到低";
    case ScoutSort::volume: return "投注量高到低";
  }
  return {};
}

bool ThorVisibleHUD::valid() const {
  for (const double amount : {balance, stake, displayWin}) {
    if (!isAmountWithin(amount, kDisplayLimit, false)) return false;
  }
  // Checked after the bounds loop, so a stake of 0 passes the bounds but still fails here.
  if (!(stake > 0)) return false;
  // The play mode of the two-mode game, compared exactly: "Thor" is not a mode.
  return !mode || *mode == "thor" || *mode == "seth";
}

ThorVisibleHUD ThorVisibleHUD::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  ThorVisibleHUD hud;
  hud.balance = reader.requireDouble("balance");
  hud.stake = reader.requireDouble("stake");
  hud.displayWin = reader.requireDouble("displayWin");
  hud.mode = reader.optionalString("mode");
  return hud;
}

json::Value ThorVisibleHUD::toJson() const {
  json::Value value{{"balance", balance}, {"stake", stake}, {"displayWin", displayWin}};
  if (mode) value["mode"] = *mode;
  return value;
}

}  // namespace jix::slots
