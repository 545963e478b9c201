/*
 * Holds the cloud radar's format limits and the JSON form of a page of rooms, and decides whether
 * a fetched page may be shown. fromJson() decodes a page, stopping one room past the page size;
 * valid() checks it against the request and the local clock; replaces() says whether it takes the
 * place of the shown page at the same offset, and doesNotRegress() whether it is not older.
 * matches() confirms that the rooms obey the requested period, filter and sort. Time sums go
 * through atMostSum() so that no int64 addition can overflow.
 */
#include "radar/store/cloud_radar_page.hpp"

#include <cmath>
#include <limits>
#include <set>

#include "platform/text.hpp"

namespace jix::radar {

namespace json = platform::json;

std::optional<std::string_view> CloudRadarFormat::supportedVersion(std::string_view game) {
  // Each known game has exactly one supported version; any other game has none, which valid()
  // refuses.
  if (game == "egyptian-mythology") return std::string_view("v3.4.31_3");
  if (game == "golden-seth") return std::string_view("v1.1.5_8");
  return std::nullopt;
}

bool CloudRadarFormat::isRevision(std::string_view text) {
  // valid() requires a revision fitting this pattern on every page that has a total and no initial
  // scan.
  static const platform::text::Pattern pattern("[a-f0-9]{64}");
  return pattern.matches(text);
}

std::optional<double> CloudRadarFormat::filterNumber(std::string_view text, double emptyValue) {
  // Empty text takes the caller's default, 0 for a lower bound and the maximum for an upper one;
  // text the pattern refuses, or a value below 0 or above kMaxFilterValue, gives no number.
  if (text.empty()) return emptyValue;
  static const platform::text::Pattern pattern("\\d+(\\.\\d{1,8})?");
  if (!pattern.matches(text)) return std::nullopt;
  const auto value = platform::text::parseDecimal(text);
  if (!value || !std::isfinite(*value) || *value < 0 || *value > kMaxFilterValue) return std::nullopt;
  return value;
}

std::optional<std::int64_t> roomNumberValue(std::string_view number) {
  // Only plain decimal digits count; any other text, empty included, yields no number.
  if (number.empty()) return std::nullopt;
  for (const char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return platform::text::parseInt(number);
}

// Whether a ≤ b + c without overflowing int64. If b + c overflows with c positive, b is positive
// too and the true sum lies above every int64, so any a fits; otherwise it lies below every int64
// and none does. E.g. a = 5, b = INT64_MAX, c = 1 gives true.
bool atMostSum(std::int64_t a, std::int64_t b, std::int64_t c) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(b, c, &sum)) return c > 0;  // the true sum lies beyond every int64
  return a <= sum;
}

namespace {

using Limits = CloudRadarFormat;

json::Value optionalInt(const std::optional<std::int64_t>& value) {
  // Absent values become JSON null, so the key is always written.
  return value ? json::Value(*value) : json::Value(nullptr);
}

// Whether a stored `serverTime` lies within the skew limit of the local clock. The difference is
// taken in double precision: in int64 it overflows for times near the ends of the range.
bool withinSkew(std::int64_t serverTime, std::int64_t now) {
  return std::fabs(static_cast<double>(serverTime) - static_cast<double>(now)) <
         static_cast<double>(Limits::kClockSkewMs);
}

// Which rooms a page at `offset` must carry when `matched` rooms meet the filter.
std::int64_t expectedRoomCount(std::int64_t matched, std::int64_t offset) {
  const std::int64_t remaining = matched - offset;  // both checked to lie within 0 … 10,000
  // Clamped to 0 … kPageSize: a full page while at least that many rooms remain, none when the
  // offset lies past the matched count, otherwise the rest, e.g. matched 105 at offset 100 asks
  // for exactly 5 when the page size exceeds 5.
  if (remaining >= Limits::kPageSize) return Limits::kPageSize;
  if (remaining < 0) return 0;
  return remaining;
}

// The scan-progress rule shared by both page comparisons.
bool scanAdvances(const CloudRadarInitialScan& next, const CloudRadarInitialScan& shown) {
  // A scan started earlier never advances, and a newer scan must also be reported later. Within
  // one scan the total must hold and neither the report time nor the read count may go back; a
  // higher read count needs a later report, e.g. read 3 then 5 at the same reportedAt fails, while
  // an unchanged read at the same reportedAt passes.
  if (next.startedAt < shown.startedAt) return false;
  if (next.startedAt > shown.startedAt) return next.reportedAt > shown.reportedAt;
  return next.total == shown.total && next.reportedAt >= shown.reportedAt && next.read >= shown.read &&
         (next.read == shown.read || next.reportedAt > shown.reportedAt);
}

// The capture rule of both comparisons, up to the tie of equal capture times.
std::optional<bool> captureOrder(const CloudRadarPage& next, const CloudRadarPage& shown) {
  // A page without a capture time never wins on capture; a later capture wins and an earlier one
  // loses; equal times return nothing, leaving the tie to the caller's own rule.
  if (!next.capturedAt || !shown.capturedAt) return false;
  if (*next.capturedAt > *shown.capturedAt) return true;
  if (*next.capturedAt < *shown.capturedAt) return false;
  return std::nullopt;
}

}  // namespace

bool CloudRadarRoom::valid() const {
  if (!slots::isRoomNumber(number)) return false;
  if (!today.valid() || !month.valid()) return false;
  if (!period.verified30()) return false;
  // Check times must be at least 1; a free gap, when given, must lie within 0 … kMaxFreeGap.
  if (checkedAt < 1) return false;
  if (freeGap && (*freeGap < 0 || *freeGap > Limits::kMaxFreeGap)) return false;
  return true;
}

CloudRadarRoom CloudRadarRoom::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  CloudRadarRoom room;
  room.number = reader.requireString("number");
  room.today = slots::RoomTotals::fromJson(reader.requireObject("today"));
  room.month = slots::RoomTotals::fromJson(reader.requireObject("month"));
  room.period = slots::RoomPeriod::fromJson(reader.requireObject("period"));
  room.freeGap = reader.optionalInt("freeGap");
  room.checkedAt = reader.requireInt("checkedAt");
  return room;
}

json::Value CloudRadarRoom::toJson() const {
  json::Value value = json::Value::object();
  value["number"] = number;
  value["today"] = today.toJson();
  value["month"] = month.toJson();
  value["period"] = period.toJson();
  // freeGap is left out when absent, unlike the page's optional fields, which are written as null.
  if (freeGap) value["freeGap"] = *freeGap;
  value["checkedAt"] = checkedAt;
  return value;
}

bool CloudRadarCollection::valid(std::int64_t pageTotal, std::int64_t serverTime) const {
  // A collection is believed only while refreshing, for its page's total, part-way through (1 ≤
  // read < total), and started no later than the server time plus the forward allowance.
  return state == "refreshing" && total == pageTotal && read >= 1 && read < total && startedAt >= 1 &&
         atMostSum(startedAt, serverTime, Limits::kForwardAllowanceMs);
}

CloudRadarCollection CloudRadarCollection::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  return {reader.requireString("state"), reader.requireInt("read"), reader.requireInt("total"),
          reader.requireInt("startedAt")};
}

json::Value CloudRadarCollection::toJson() const {
  return json::Value{{"state", state}, {"read", read}, {"total", total}, {"startedAt", startedAt}};
}

bool CloudRadarInitialScan::valid(std::int64_t serverTime) const {
  // A scan must cover at least two rooms and no more than the format's total, be part-way read,
  // and be reported no earlier than it started.
  if (total < 2 || total > Limits::kMaxTotal) return false;
  if (read < 1 || read >= total) return false;
  if (startedAt < 1 || reportedAt < startedAt) return false;
  // The report may run ahead of the server clock only by the forward allowance.
  if (!atMostSum(reportedAt, serverTime, Limits::kForwardAllowanceMs)) return false;
  // The scan's length so far and, below, the time since its report are each capped at the longest
  // initial scan.
  if (!atMostSum(reportedAt, startedAt, Limits::kLongestInitialScanMs)) return false;
  return atMostSum(serverTime, reportedAt, Limits::kLongestInitialScanMs);
}

CloudRadarInitialScan CloudRadarInitialScan::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  return {reader.requireInt("read"), reader.requireInt("total"), reader.requireInt("startedAt"),
          reader.requireInt("reportedAt")};
}

json::Value CloudRadarInitialScan::toJson() const {
  return json::Value{{"read", read}, {"total", total}, {"startedAt", startedAt}, {"reportedAt", reportedAt}};
}

bool CloudRadarPage::valid(std::string_view requestedGame, std::int64_t requestedOffset, std::int64_t now) const {
  // Cheap header checks come first, before any room is examined.
  if (schema != 1) return false;
  if (scope != Limits::kScope) return false;
  if (game != requestedGame) return false;
  const auto supported = Limits::supportedVersion(game);
  if (!supported || version != *supported) return false;
  if (total < 0 || total > Limits::kMaxTotal) return false;
  if (matched < 0 || matched > total) return false;
  if (offset != requestedOffset) return false;
  if (pageSize != Limits::kPageSize) return false;
  // The counts come before any per-room work, so an oversized list is refused unexamined.
  if (rooms.size() > static_cast<std::size_t>(Limits::kPageSize)) return false;
  // The room count must be exactly what the matched count and offset imply; a negative offset is
  // refused before that comparison.
  if (offset < 0 || static_cast<std::int64_t>(rooms.size()) != expectedRoomCount(matched, offset)) return false;
  // Room numbers must be distinct by value, so "007" and "7" collide; all numbers that are not
  // plain digits share the same empty key, so two such rooms also fail here.
  std::set<std::optional<std::int64_t>> numbers;
  for (const auto& room : rooms) {
    if (!numbers.insert(roomNumberValue(room.number)).second) return false;
  }
  // The server clock is checked only once the counts and numbers have passed.
  if (!withinSkew(serverTime, now)) return false;
  for (const auto& room : rooms) {
    if (!room.valid()) return false;
    // No room may have been checked later than the server time plus the forward allowance.
    if (!atMostSum(room.checkedAt, serverTime, Limits::kForwardAllowanceMs)) return false;
  }
  if (collection && !collection->valid(total, serverTime)) return false;

  // A page with a total and no initial scan must carry its whole capture record: first and last
  // check times in order, a capture no earlier than the last check minus the allowance, a capture
  // not ahead of the server beyond it, a revision, and every room checked within that span.
  if (!initialScan && total > 0) {
    if (!capturedAt || !firstCheckedAt || !lastCheckedAt) return false;
    if (*firstCheckedAt < 1 || *lastCheckedAt < *firstCheckedAt) return false;
    if (!atMostSum(*lastCheckedAt, *capturedAt, Limits::kForwardAllowanceMs)) return false;
    if (!atMostSum(*capturedAt, serverTime, Limits::kForwardAllowanceMs)) return false;
    if (!revision || !Limits::isRevision(*revision)) return false;
    for (const auto& room : rooms) {
      if (room.checkedAt < *firstCheckedAt || room.checkedAt > *lastCheckedAt) return false;
    }
    // A stale page skips the freshness rule. A fresh one needs its oldest check inside the window,
    // e.g. server 10,000, first check 9,000 and a window of 5,000: 9,000 ≤ 5,000 is false, so the
    // page is fresh.
    if (stale) return true;
    // serverTime − firstCheckedAt < freshness, written so that it cannot overflow.
    return !atMostSum(*firstCheckedAt, serverTime, -Limits::kFreshnessMs);
  }
  // An empty or initial-scan page says nothing but its progress, and never that it is fresh.
  if (!rooms.empty() || total != 0) return false;
  // Only an empty page reaches here; a scan it carries must be valid on its own.
  if (initialScan && !initialScan->valid(serverTime)) return false;
  // Such a page carries no revision, collection or capture time, and is valid only when marked
  // stale.
  if (revision || collection || capturedAt) return false;
  return stale;
}

bool CloudRadarPage::replaces(const CloudRadarPage* shown) const {
  // With nothing shown any page replaces it; otherwise only a page of the same game, scope,
  // version and offset from a server time no earlier than the shown one.
  if (!shown) return true;
  if (game != shown->game || scope != shown->scope || version != shown->version || offset != shown->offset) {
    return false;
  }
  if (serverTime < shown->serverTime) return false;
  // Shown page empty: any page with rooms replaces it. Another empty page needs a later server
  // time; it then replaces a plain empty page, never replaces a scan unless it is a scan that
  // advances.
  if (shown->total == 0) {
    if (total != 0) return true;
    if (serverTime == shown->serverTime) return false;
    if (!shown->initialScan) return true;
    if (!initialScan) return false;
    return scanAdvances(*initialScan, *shown->initialScan);
  }
  // A page with a total is never replaced by an empty one.
  if (total == 0) return false;
  if (const auto order = captureOrder(*this, *shown)) return *order;
  // At equal capture times only the same revision from a later server time replaces, e.g. a
  // refetch of unchanged data.
  return revision == shown->revision && serverTime > shown->serverTime;
}

bool CloudRadarPage::doesNotRegress(const CloudRadarPage* shown) const {
  // Unlike replaces(), neither the offset nor the server time is compared here.
  if (!shown) return true;
  // A page of another game never counts as a step back.
  if (game != shown->game) return true;
  if (scope != shown->scope || version != shown->version) return false;
  // Shown page empty: any page with rooms is progress; against a plain empty page nothing
  // regresses, but against a shown scan only an advancing scan holds.
  if (shown->total <= 0) {
    if (total > 0) return true;
    if (!shown->initialScan) return true;
    if (!initialScan) return false;
    return scanAdvances(*initialScan, *shown->initialScan);
  }
  if (total == 0) return false;
  if (const auto order = captureOrder(*this, *shown)) return *order;
  // At equal capture times the page holds its ground only as the same revision with the same
  // total.
  return revision == shown->revision && total == shown->total;
}

bool CloudRadarPage::matches(std::string_view period, std::string_view sort, std::string_view minimum,
                             std::string_view maximum, std::string_view volume) const {
  // Unknown periods or sorts fail. An empty lower bound reads as 0 and an empty upper bound as the
  // maximum; unreadable or crossed bounds fail.
  if (period != "rolling30" && period != "today") return false;
  if (sort != "fresh" && sort != "low" && sort != "high" && sort != "volume") return false;
  const auto lowest = Limits::filterNumber(minimum, 0);
  const auto highest = Limits::filterNumber(maximum, Limits::kMaxFilterValue);
  const auto leastVolume = Limits::filterNumber(volume, 0);
  if (!lowest || !highest || !leastVolume) return false;
  if (*lowest > *highest) return false;
  // Whether the user typed any rate bound; a room without a rate then fails, as it does under
  // every sort but fresh.
  const bool rateBounded = !minimum.empty() || !maximum.empty();

  std::optional<double> previousKey;
  std::int64_t previousNumber = 0;
  for (const auto& room : rooms) {
    const auto& totals = period == "today" ? room.today : room.month;
    const auto number = platform::text::parseInt(room.number);
    if (!number) return false;
    // Volumes are compared exactly; only rates get the tolerance.
    if (totals.bet < *leastVolume) return false;
    const auto rate = totals.percent();
    if (rate) {
      if (*rate < *lowest - Limits::kReturnTolerance || *rate > *highest + Limits::kReturnTolerance) return false;
    } else if (rateBounded || sort != "fresh") {
      return false;
    }
    double key = 0;
    if (sort == "fresh") {
      key = static_cast<double>(room.checkedAt);
    } else if (sort == "volume") {
      key = totals.bet;
    } else {
      key = *rate;  // present: a room without a rate was refused above for these sorts
    }
    // Keys must not rise, or under "low" not fall, and equal keys must come in ascending room
    // number; e.g. under "high" rates 60, 60, 55 with numbers 3, 8, 1 pass, while numbers 8, 3 for
    // the two 60s fail.
    if (previousKey) {
      if (sort == "low" ? key < *previousKey : key > *previousKey) return false;
      if (key == *previousKey && !(previousNumber < *number)) return false;
    }
    previousKey = key;
    previousNumber = *number;
  }
  return true;
}

// A linear search; nullptr when no room has that number.
const CloudRadarRoom* CloudRadarPage::room(std::string_view number) const {
  for (const auto& candidate : rooms) {
    if (candidate.number == number) return &candidate;
  }
  return nullptr;
}

// Reads every field but the rooms; absent optional fields stay absent.
CloudRadarPage CloudRadarPage::metaFromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  CloudRadarPage page;
  page.schema = reader.requireInt("schema");
  page.scope = reader.requireString("scope");
  page.game = reader.requireString("game");
  page.title = reader.requireString("title");
  page.version = reader.requireString("version");
  page.total = reader.requireInt("total");
  page.matched = reader.requireInt("matched");
  page.offset = reader.requireInt("offset");
  page.pageSize = reader.requireInt("pageSize");
  page.stale = reader.requireBool("stale");
  page.serverTime = reader.requireInt("serverTime");
  page.capturedAt = reader.optionalInt("capturedAt");
  page.firstCheckedAt = reader.optionalInt("firstCheckedAt");
  page.lastCheckedAt = reader.optionalInt("lastCheckedAt");
  page.revision = reader.optionalString("revision");
  // The collection and the initial scan are decoded only when their objects are present.
  if (const auto* collection = reader.optionalObject("collection")) {
    page.collection = CloudRadarCollection::fromJson(*collection);
  }
  if (const auto* scan = reader.optionalObject("initialScan"))
    page.initialScan = CloudRadarInitialScan::fromJson(*scan);
  return page;
}

CloudRadarPage CloudRadarPage::fromJson(const json::Value& value) {
  auto page = metaFromJson(value);
  const auto& rooms = json::ObjectReader(value).requireArray("rooms");
  // More rooms than a page holds are refused by the page rules; reading them first would only
  // cost time, so one more than the limit is enough to fail those rules.
  page.rooms.reserve(std::min<std::size_t>(rooms.size(), static_cast<std::size_t>(Limits::kPageSize) + 1));
  for (const auto& room : rooms) {
    page.rooms.push_back(CloudRadarRoom::fromJson(room));
    // The size test follows the push, so the list ends at kPageSize + 1 rooms; stopping at exactly
    // kPageSize would let an oversized list pass the size rule.
    if (page.rooms.size() > static_cast<std::size_t>(Limits::kPageSize)) break;
  }
  return page;
}

json::Value CloudRadarPage::toJson() const {
  // Every page key is written, absent optional values as explicit null.
  json::Value value = json::Value::object();
  value["schema"] = schema;
  value["scope"] = scope;
  value["game"] = game;
  value["title"] = title;
  value["version"] = version;
  value["total"] = total;
  value["matched"] = matched;
  value["offset"] = offset;
  value["pageSize"] = pageSize;
  value["stale"] = stale;
  value["serverTime"] = serverTime;
  value["capturedAt"] = optionalInt(capturedAt);
  value["firstCheckedAt"] = optionalInt(firstCheckedAt);
  value["lastCheckedAt"] = optionalInt(lastCheckedAt);
  value["revision"] = revision ? json::Value(*revision) : json::Value(nullptr);
  value["collection"] = collection ? collection->toJson() : json::Value(nullptr);
  value["initialScan"] = initialScan ? initialScan->toJson() : json::Value(nullptr);
  json::Value list = json::Value::array();
  for (const auto& room : rooms) list.push_back(room.toJson());
  value["rooms"] = std::move(list);
  return value;
}

}  // namespace jix::radar
