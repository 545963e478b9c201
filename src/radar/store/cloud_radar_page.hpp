#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "slots/store/room_figures.hpp"

// The page of slot rooms the cloud radar service answers with, and every rule a page must pass
// before anything looks at it. A page that fails a rule is dropped whole: nothing of it is merged,
// shown or compared.
namespace jix::radar {

// Limits of the page format, shared by the stream and the store.
struct CloudRadarFormat {
  // The one source scope whose figures the radar accepts.
  static constexpr std::string_view kScope = "ttc-eyf165-bgl-kuyvmhavlc";
  static constexpr std::int64_t kPageSize = 100;
  static constexpr std::int64_t kMaxTotal = 10'000;
  static constexpr std::int64_t kMaxFreeGap = 1'000'000'000;
  // The service's clock may differ from ours by less than this.
  static constexpr std::int64_t kClockSkewMs = 120'000;
  // A service time stamp may lie this far after the service's own `serverTime`.
  static constexpr std::int64_t kForwardAllowanceMs = 6'000;
  // An unstale capture whose oldest check is this old by the service clock is stale.
  static constexpr std::int64_t kFreshnessMs = 7'200'000;
  // The first scan of a game runs at most a day, and its last report is at most a day old.
  static constexpr std::int64_t kLongestInitialScanMs = 86'400'000;
  // The return-rate bounds of a filter allow this much, in percentage points, on both sides. Every
  // judgement of a room against the filter (the page match and the room explanation) uses this
  // one value, so that a listed room is never explained as not meeting the filter.
  static constexpr double kReturnTolerance = 1e-8;
  static constexpr double kMaxFilterValue = 1e12;

  // The one game version whose figures are accepted for `game`; nothing for a game the radar does
  // not know.
  [[nodiscard]] static std::optional<std::string_view> supportedVersion(std::string_view game);
  // "^[a-f0-9]{64}$".
  [[nodiscard]] static bool isRevision(std::string_view text);
  // A filter number as the user typed it: the default when empty; otherwise the whole text must
  // match "^\d+(\.\d{1,8})?$" and read, in the C locale, as a value from 0 to 1e12. Nothing when
  // the text is not such a number.
  [[nodiscard]] static std::optional<double> filterNumber(std::string_view text, double emptyValue);
};

struct CloudRadarRoom {
  std::string number;
  slots::RoomTotals today;
  slots::RoomTotals month;
  slots::RoomPeriod period;
  std::optional<std::int64_t> freeGap;
  std::int64_t checkedAt = 0;

  [[nodiscard]] const std::string& id() const { return number; }
  // Every room rule that needs no page: the number, both totals, a verified 30-day period, a
  // positive check time and a free-game gap within its bound.
  [[nodiscard]] bool valid() const;

  // Throws platform::json::DecodeError naming the key.
  [[nodiscard]] static CloudRadarRoom fromJson(const platform::json::Value& value);
  [[nodiscard]] platform::json::Value toJson() const;

  friend bool operator==(const CloudRadarRoom&, const CloudRadarRoom&) = default;
};

// The service is refreshing its capture of the game.
struct CloudRadarCollection {
  std::string state;
  std::int64_t read = 0;
  std::int64_t total = 0;
  std::int64_t startedAt = 0;

  [[nodiscard]] bool valid(std::int64_t pageTotal, std::int64_t serverTime) const;

  [[nodiscard]] static CloudRadarCollection fromJson(const platform::json::Value& value);
  [[nodiscard]] platform::json::Value toJson() const;

  friend bool operator==(const CloudRadarCollection&, const CloudRadarCollection&) = default;
};

// The service's first scan of a game while no capture exists.
struct CloudRadarInitialScan {
  std::int64_t read = 0;
  std::int64_t total = 0;
  std::int64_t startedAt = 0;
  std::int64_t reportedAt = 0;

  [[nodiscard]] bool valid(std::int64_t serverTime) const;

  [[nodiscard]] static CloudRadarInitialScan fromJson(const platform::json::Value& value);
  [[nodiscard]] platform::json::Value toJson() const;

  friend bool operator==(const CloudRadarInitialScan&, const CloudRadarInitialScan&) = default;
};

struct CloudRadarPage {
  std::int64_t schema = 0;
  std::string scope;
  std::string game;
  std::string title;
  std::string version;
  std::int64_t total = 0;
  std::int64_t matched = 0;
  std::int64_t offset = 0;
  std::int64_t pageSize = 0;
  bool stale = false;
  std::int64_t serverTime = 0;
  std::optional<std::int64_t> capturedAt;
  std::optional<std::int64_t> firstCheckedAt;
  std::optional<std::int64_t> lastCheckedAt;
  std::optional<std::string> revision;
  std::optional<CloudRadarCollection> collection;
  std::optional<CloudRadarInitialScan> initialScan;
  std::vector<CloudRadarRoom> rooms;

  // Whether the page may be used as the answer to a request for `game` at `offset`, judged with
  // the local wall clock `now` (milliseconds since 1970).
  [[nodiscard]] bool valid(std::string_view game, std::int64_t offset, std::int64_t now) const;

  // Whether this page, pushed by the stream, may take the place of `shown`.
  [[nodiscard]] bool replaces(const CloudRadarPage* shown) const;
  // Whether this page, fetched by a request, is no step back from `shown`.
  [[nodiscard]] bool doesNotRegress(const CloudRadarPage* shown) const;
  // Whether the rooms meet the filter and stand in its order.
  [[nodiscard]] bool matches(std::string_view period, std::string_view sort, std::string_view minimum,
                             std::string_view maximum, std::string_view volume) const;

  // The first room whose number is exactly `number`.
  [[nodiscard]] const CloudRadarRoom* room(std::string_view number) const;

  // The page fields without `rooms` (the stream's delta carries them apart); throws DecodeError.
  [[nodiscard]] static CloudRadarPage metaFromJson(const platform::json::Value& value);
  [[nodiscard]] static CloudRadarPage fromJson(const platform::json::Value& value);
  [[nodiscard]] platform::json::Value toJson() const;

  friend bool operator==(const CloudRadarPage&, const CloudRadarPage&) = default;
};

// The decimal value of a room number of ASCII digits, or nothing.
[[nodiscard]] std::optional<std::int64_t> roomNumberValue(std::string_view number);

// a ≤ b + c without overflow: a sum beyond the int64 range counts as its true value.
[[nodiscard]] bool atMostSum(std::int64_t a, std::int64_t b, std::int64_t c);

}  // namespace jix::radar
