#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json.hpp"
#include "platform/raw_value_enum.hpp"
#include "platform/web/reader_protocol.hpp"

// What the system knows about slot rooms (single machines of a slot game, named by a room number)
// and about the visible display of the RSG games. `RoomTotals` and `RoomPeriod` are shared by the
// local room scout and the cloud radar, which judge them by the same rules; keep those rules here
// and nowhere else.
namespace jix::slots {

// One to six (platform::web::reader::roomNumber::kMaxDigits) ASCII digits, the whole text. Rooms
// are keyed by this text as it is, so "7" and "07" are different rooms.
[[nodiscard]] bool isRoomNumber(std::string_view text);

// The bet and win totals of one room over some period, as the provider reports them.
struct RoomTotals {
  // The largest amount a provider figure may carry; beyond it a page is sending nonsense.
  static constexpr double kMaxAmount = platform::web::reader::rooms::kMaxAmount;

  double bet = 0;
  double win = 0;

  // Both amounts finite, not negative (negative zero counts as zero) and at most kMaxAmount.
  [[nodiscard]] bool valid() const;
  // win ÷ bet × 100, not rounded; nothing when bet is not above 0 (also when it is NaN).
  [[nodiscard]] std::optional<double> percent() const;

  // Both keys are required JSON numbers; throws platform::json::DecodeError naming the key.
  [[nodiscard]] static RoomTotals fromJson(const platform::json::Value& value);
  [[nodiscard]] platform::json::Value toJson() const;

  friend bool operator==(const RoomTotals&, const RoomTotals&) = default;
};

// The time window a provider's room figure covers, and where that statement came from.
struct RoomPeriod {
  static constexpr std::string_view kRollingDays = "rolling-days";
  static constexpr std::string_view kCalendarMonth = "calendar-month";
  static constexpr std::string_view kVisibleProviderLabel = "visible-provider-label";

  std::string kind;
  std::optional<std::int64_t> days;
  std::string label;
  std::string source;

  // True only for a rolling window of 30 days that the provider's own visible label calls the
  // last 30 days; the label is compared after removing all white space and lower-casing it.
  [[nodiscard]] bool verified30() const;

  // `kind`, `label` and `source` are required strings, `days` an optional integer.
  [[nodiscard]] static RoomPeriod fromJson(const platform::json::Value& value);
  [[nodiscard]] platform::json::Value toJson() const;

  friend bool operator==(const RoomPeriod&, const RoomPeriod&) = default;
};

// One room row of the local room scout. Memory only.
struct ScoutRoom {
  std::string number;
  std::optional<RoomTotals> today;
  std::optional<RoomTotals> month;
  std::optional<RoomPeriod> period;
  std::optional<std::int64_t> freeGap;
  std::int64_t checkedAt = 0;  // 0 for a room known only from a list page
  std::optional<std::string> scanID;

  [[nodiscard]] const std::string& id() const { return number; }

  friend bool operator==(const ScoutRoom&, const ScoutRoom&) = default;
};

// Which figure of a room the scout's list uses.
enum class ScoutPeriod { rolling30, today, provider };
// The order of the scout's list.
enum class ScoutSort { low, high, volume };

// The pickers list the cases in this order; the raw values are what pages and tests name.
[[nodiscard]] constexpr auto rawValueCases(ScoutPeriod) {
  using enum ScoutPeriod;
  return std::to_array<std::pair<ScoutPeriod, std::string_view>>({
      {rolling30, "rolling30"},
      {today, "today"},
      {provider, "provider"},
  });
}

[[nodiscard]] constexpr auto rawValueCases(ScoutSort) {
  using enum ScoutSort;
  return std::to_array<std::pair<ScoutSort, std::string_view>>({
      {low, "low"},
      {high, "high"},
      {volume, "volume"},
  });
}

[[nodiscard]] std::string_view title(ScoutPeriod period);
[[nodiscard]] std::string_view title(ScoutSort sort);

// The values the display of a supported RSG game shows at one moment.
struct ThorVisibleHUD {
  // A display value at or above this is not something the game can show.
  static constexpr double kDisplayLimit = 1e10;

  double balance = 0;
  double stake = 0;
  double displayWin = 0;
  std::optional<std::string> mode;

  // Every amount finite, not negative and below kDisplayLimit; a stake above 0; the mode absent
  // or exactly "thor" or "seth".
  [[nodiscard]] bool valid() const;

  // The three amounts are required JSON numbers, `mode` an optional string.
  [[nodiscard]] static ThorVisibleHUD fromJson(const platform::json::Value& value);
  [[nodiscard]] platform::json::Value toJson() const;

  friend bool operator==(const ThorVisibleHUD&, const ThorVisibleHUD&) = default;
};

}  // namespace jix::slots
