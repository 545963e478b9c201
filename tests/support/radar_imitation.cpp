/*
 * Plays the cloud radar service in memory. Each covered game holds a hall of generated rooms, and
 * each request first lets `advance` take any capture that is due; a capture adds new spins to a
 * few rooms and to any overdue ones, and gives the game a new revision. Pages are built per
 * request by filtering and sorting those rooms the way the client judges them. Event streams keep
 * the page they sent last, so later frames can carry only the rooms that changed. One mutex guards
 * the games, the leases and the random generator, and every public entry that reads them takes it.
 */
#include "support/radar_imitation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/json.hpp"
#include "platform/sha256.hpp"
#include "platform/text.hpp"
#include "platform/url.hpp"
#include "platform/uuid.hpp"
#include "radar/store/cloud_radar_store.hpp"

namespace jix::test {

namespace json = platform::json;
using radar::CloudRadarFormat;
using radar::CloudRadarPage;
using radar::CloudRadarRoom;

namespace {

// The games the radar covers.
constexpr std::string_view kRadarGames[] = {"egyptian-mythology", "golden-seth"};
// A room checked longer ago than this is checked again at the next capture, so that a lab left
// alone for hours still answers pages fresh enough for the client to take.
constexpr std::int64_t kRecheckAfterMs = 1'800'000;
// Passed to json::parse as the size bound for a renewal body; a body that does not parse is
// answered 404, like an unknown lease.
constexpr std::size_t kMaxRenewalBodyBytes = 4'096;
// How many rooms one capture checks again besides the overdue ones.
constexpr int kRoomsPerCapture = 3;

// Rounds to whole cents: 1.234 → round(123.4) = 123 → 1.23.
double centsOf(double amount) { return std::round(amount * 100) / 100; }

std::int64_t roomValue(const CloudRadarRoom& room) { return radar::roomNumberValue(room.number).value_or(0); }

// Error replies carry a one-field JSON body {"error": message} and no extra headers.
RadarImitation::Reply refusal(int status, std::string_view message) {
  return {status, "application/json", {}, json::canonical(json::Value{{"error", std::string(message)}})};
}

std::int64_t wallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RadarImitation::RadarImitation() : RadarImitation(Settings{}) {}

// random_ may be seeded from settings_ here only because settings_ is declared before it and is
// therefore built first.
RadarImitation::RadarImitation(Settings settings) : settings_(std::move(settings)), random_(settings_.seed) {
  const auto start = now();
  // The games are seeded one after another from the one generator, so a given seed and start time
  // yield the same figures.
  for (const auto game : kRadarGames) seedGame(std::string(game), start);
}

std::map<std::string, std::size_t> RadarImitation::games() const {
  const std::lock_guard lock(mutex_);
  std::map<std::string, std::size_t> result;
  for (const auto& [id, game] : games_) result[id] = game.rooms.size();
  return result;
}

std::int64_t RadarImitation::now() const { return settings_.nowMs ? settings_.nowMs() : wallClockMs(); }

bool RadarImitation::authorized(std::string_view authorization) const {
  return authorization == "Bearer " + std::string(kLabCredential);
}

void RadarImitation::seedGame(const std::string& id, std::int64_t now) {
  Game game;
  game.id = id;
  std::uniform_real_distribution<double> unit(0, 1);
  for (std::size_t number = 1; number <= kHallMachines; ++number) {
    CloudRadarRoom room;
    room.number = std::to_string(number);
    // Monthly turnover spread over two orders of magnitude, returns around the game's 96 %.
    const double monthBet = centsOf(300'000 * std::pow(25.0, unit(random_)));
    // The month's win is 84 % to 110 % of its turnover.
    const double monthRate = 0.84 + 0.26 * unit(random_);
    room.month = {monthBet, centsOf(monthBet * monthRate)};
    // One room in ten has not been played today.
    const double todayBet = unit(random_) < 0.1 ? 0 : centsOf(monthBet * (0.01 + 0.07 * unit(random_)));
    room.today = {todayBet, centsOf(todayBet * (0.55 + 0.9 * unit(random_)))};
    room.period = {std::string(slots::RoomPeriod::kRollingDays), 30, "近30天",
                   std::string(slots::RoomPeriod::kVisibleProviderLabel)};
    // About 15 % of rooms get no free gap, and capture never gives them one.
    if (unit(random_) < 0.85) room.freeGap = static_cast<std::int64_t>(400 * unit(random_));
    // Each room was last checked 1 s to about 21 min before the start, always within
    // kRecheckAfterMs. The seeding capture below therefore finds no room overdue and, with no
    // captures yet, picks none at random; it only stamps capturedAt and the first revision.
    room.checkedAt = now - static_cast<std::int64_t>(1'200'000 * unit(random_)) - 1'000;
    game.rooms.push_back(std::move(room));
  }
  capture(game, now);
  games_[id] = std::move(game);
}

void RadarImitation::capture(Game& game, std::int64_t now) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<std::size_t> pick(0, game.rooms.size() - 1);
  std::set<std::size_t> chosen;
  // Three random draws go into a set, and repeated draws collapse, so one to three rooms get new
  // spins.
  if (game.captures > 0) {
    for (int i = 0; i < kRoomsPerCapture; ++i) chosen.insert(pick(random_));
  }
  for (std::size_t i = 0; i < game.rooms.size(); ++i) {
    // Overdue rooms join as well, so after a long pause every room checked more than 30 minutes
    // earlier is refreshed.
    if (game.rooms[i].checkedAt < now - kRecheckAfterMs) chosen.insert(i);
  }
  for (const auto i : chosen) {
    auto& room = game.rooms[i];
    // A few hundred spins since the last check; now and then one of them pays out big.
    const double bet = centsOf(200 + 2'800 * unit(random_));
    // One spin batch in twenty pays 8× to 38× its bet; the rest return up to 1.8×.
    const double multiplier = unit(random_) < 0.05 ? 8 + 30 * unit(random_) : 1.8 * unit(random_);
    const double win = centsOf(bet * multiplier);
    room.today = {centsOf(room.today.bet + bet), centsOf(room.today.win + win)};
    room.month = {centsOf(room.month.bet + bet), centsOf(room.month.win + win)};
    // A big payout (over 8×) resets the free gap to 0. Otherwise the gap grows by bet/20,
    // truncated; a bet of 450 adds 22.
    if (room.freeGap) room.freeGap = multiplier > 8 ? 0 : *room.freeGap + static_cast<std::int64_t>(bet / 20);
    // Never earlier than the check before: a room's record only moves forward.
    room.checkedAt = std::max(room.checkedAt + 1, now - static_cast<std::int64_t>(2'000 * unit(random_)));
  }
  game.capturedAt = now;
  ++game.captures;
  // The revision hashes id, capture count and time, so it changes on every capture even when no
  // room changed, and each stream then gets a new frame.
  game.revision = platform::sha256Hex(game.id + ":" + std::to_string(game.captures) + ":" + std::to_string(now));
}

void RadarImitation::advance(std::int64_t now) {
  for (auto& [id, game] : games_) {
    // At most one capture is taken per call, however many intervals have passed; the next interval
    // is measured from this capture.
    if (now - game.capturedAt >= settings_.captureInterval.count()) capture(game, now);
  }
}

std::optional<RadarImitation::Filter> RadarImitation::filterOf(std::string_view query) {
  // The query is parsed by attaching it to a placeholder URL. Any parameter not named below
  // rejects the whole filter, and a name given twice keeps its last value.
  const auto url = platform::Url::parse("https://radar.invalid/?" + std::string(query));
  if (!url) return std::nullopt;
  Filter filter;
  std::string minimum, maximum;
  for (const auto& item : url->queryItems()) {
    if (item.name == "period") {
      filter.period = item.value;
    } else if (item.name == "sort") {
      filter.sort = item.value;
    } else if (item.name == "min") {
      minimum = item.value;
    } else if (item.name == "max") {
      maximum = item.value;
    } else if (item.name == "volume") {
      const auto volume = CloudRadarFormat::filterNumber(item.value, 0);
      if (!volume) return std::nullopt;
      filter.volume = *volume;
    } else if (item.name == "offset") {
      const auto offset = platform::text::parseInt(item.value);
      // An offset must be a whole number from 0 to kMaxTotal.
      if (!offset || *offset < 0 || *offset > CloudRadarFormat::kMaxTotal) return std::nullopt;
      filter.offset = *offset;
    } else if (item.name == "room") {
      if (!radar::roomNumberValue(item.value)) return std::nullopt;
      filter.room = item.value;
    } else {
      return std::nullopt;
    }
  }
  // Bounds are parsed after the loop, so their place in the query does not matter; a lower bound
  // above the upper one is refused.
  const auto lowest = CloudRadarFormat::filterNumber(minimum, 0);
  const auto highest = CloudRadarFormat::filterNumber(maximum, CloudRadarFormat::kMaxFilterValue);
  if (!lowest || !highest || *lowest > *highest) return std::nullopt;
  filter.minimum = *lowest;
  filter.maximum = *highest;
  // A bound given explicitly, even at its default, still drops rooms that have no return rate.
  filter.rateBounded = !minimum.empty() || !maximum.empty();
  // Period and sort are checked after the loop, so values given in the query and the defaults pass
  // the same test.
  if (filter.period != "rolling30" && filter.period != "today") return std::nullopt;
  if (filter.sort != "fresh" && filter.sort != "low" && filter.sort != "high" && filter.sort != "volume") {
    return std::nullopt;
  }
  return filter;
}

CloudRadarPage RadarImitation::pageOf(const Game& game, const Filter& filter, std::int64_t now) const {
  CloudRadarPage page;
  page.schema = 1;
  page.scope = std::string(CloudRadarFormat::kScope);
  page.game = game.id;
  // Assumes the store has a title and a supported version for every covered game.
  page.title = radar::CloudRadarStore::titles().at(game.id);
  page.version = std::string(*CloudRadarFormat::supportedVersion(game.id));
  page.total = static_cast<std::int64_t>(game.rooms.size());
  page.offset = filter.offset;
  page.pageSize = CloudRadarFormat::kPageSize;
  page.serverTime = now;
  page.capturedAt = game.capturedAt;
  page.revision = game.revision;
  // Oldest and newest check times are taken across all rooms, not only the ones the filter lists.
  const auto [oldest, newest] = std::minmax_element(
      game.rooms.begin(), game.rooms.end(), [](const auto& a, const auto& b) { return a.checkedAt < b.checkedAt; });
  page.firstCheckedAt = oldest->checkedAt;
  page.lastCheckedAt = newest->checkedAt;

  // The same judgement the client applies, so that every listed room is one it accepts.
  struct Keyed {
    const CloudRadarRoom* room;
    double key;
  };
  std::vector<Keyed> listed;
  for (const auto& room : game.rooms) {
    // A room filter matches by numeric room value, not by text.
    if (filter.room && radar::roomNumberValue(*filter.room) != radar::roomNumberValue(room.number)) continue;
    const auto& totals = filter.period == "today" ? room.today : room.month;
    if (totals.bet < filter.volume) continue;
    const auto rate = totals.percent();
    // A room with a rate must lie within the bounds widened by kReturnTolerance on each side; a
    // room without a rate stays only in an unbounded "fresh" listing.
    if (rate) {
      if (*rate < filter.minimum - CloudRadarFormat::kReturnTolerance ||
          *rate > filter.maximum + CloudRadarFormat::kReturnTolerance) {
        continue;
      }
    } else if (filter.rateBounded || filter.sort != "fresh") {
      continue;
    }
    // The sort key is check time for "fresh", bet for "volume" and rate for "low" and "high"; the
    // rate always exists there, because those sorts drop rooms without one.
    double key = static_cast<double>(room.checkedAt);
    if (filter.sort == "volume") key = totals.bet;
    if (filter.sort == "low" || filter.sort == "high") key = *rate;
    listed.push_back({&room, key});
  }
  // Only "low" sorts ascending. Ties fall back to ascending room number, so repeated requests list
  // rooms in the same order.
  const bool ascending = filter.sort == "low";
  std::sort(listed.begin(), listed.end(), [ascending](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return ascending ? a.key < b.key : a.key > b.key;
    return roomValue(*a.room) < roomValue(*b.room);
  });
  // matched counts every listed room before offset and page size apply; an offset past the end
  // gives an empty page with the count intact.
  page.matched = static_cast<std::int64_t>(listed.size());
  for (auto i = static_cast<std::size_t>(filter.offset);
       i < listed.size() && page.rooms.size() < static_cast<std::size_t>(CloudRadarFormat::kPageSize); ++i) {
    page.rooms.push_back(*listed[i].room);
  }
  return page;
}

std::string RadarImitation::manifest(std::int64_t now) const {
  json::Value games = json::Value::array();
  // Every game is reported as not stale.
  for (const auto& [id, game] : games_) {
    games.push_back(json::Value{{"game", id},
                                {"version", std::string(*CloudRadarFormat::supportedVersion(id))},
                                {"total", static_cast<std::int64_t>(game.rooms.size())},
                                {"stale", false},
                                {"revision", game.revision},
                                {"capturedAt", game.capturedAt}});
  }
  return json::canonical(json::Value{
      {"schema", 1}, {"scope", std::string(CloudRadarFormat::kScope)}, {"serverTime", now}, {"games", games}});
}

RadarImitation::Reply RadarImitation::answerService(std::string_view method, std::string_view path,
                                                    std::string_view query, std::string_view authorization) {
  // The credential is checked before the method and before the lock, so a refused request never
  // advances captures.
  if (!authorized(authorization)) return refusal(401, "invalid credential");
  if (method != "GET") return refusal(405, "method not allowed");
  const std::lock_guard lock(mutex_);
  const auto time = now();
  // Captures due by now are taken before answering, so the manifest and the pages show the current
  // revision.
  advance(time);
  if (path == kServicePath) return {200, "application/json", {}, manifest(time)};
  const std::string prefix = std::string(kServicePath) + "/";
  if (!path.starts_with(prefix)) return refusal(404, "not found");
  // Whatever follows the prefix, slashes included, is taken as the game id.
  const auto game = games_.find(std::string(path.substr(prefix.size())));
  if (game == games_.end()) return refusal(404, "unknown game");
  const auto filter = filterOf(query);
  if (!filter) return refusal(400, "invalid filter");
  return {200, "application/json", {}, json::canonical(pageOf(game->second, *filter, time).toJson())};
}

RadarImitation::Reply RadarImitation::answerRenewal(std::string_view method, std::string_view authorization,
                                                    std::string_view body) {
  if (!authorized(authorization)) return refusal(401, "invalid credential");
  if (method != "POST") return refusal(405, "method not allowed");
  // A body that fails to parse, is not an object, or has no id read as a string ends in 404, the
  // same as an unknown lease.
  const auto value = json::parse(body, kMaxRenewalBodyBytes);
  const auto id = value && value->is_object() && value->contains("id") ? json::asString((*value)["id"]) : std::nullopt;
  const std::lock_guard lock(mutex_);
  // Leases are only ever added, so any lease this radar issued keeps renewing.
  if (!id || !leases_.contains(*id)) return refusal(404, "unknown lease");
  return {204, "", {}, ""};
}

RadarImitation::Reply RadarImitation::openStream(std::string_view method, std::string_view path, std::string_view query,
                                                 std::string_view authorization, std::string_view format,
                                                 Stream& stream) {
  if (!authorized(authorization)) return refusal(401, "invalid credential");
  if (method != "GET") return refusal(405, "method not allowed");
  if (!path.starts_with(kEventsPath)) return refusal(404, "not found");
  const std::string game(path.substr(kEventsPath.size()));
  // Streams accept the page filters, except a filter for a single room.
  if (!filterOf(query) || filterOf(query)->room) return refusal(400, "invalid filter");
  const std::lock_guard lock(mutex_);
  if (!games_.contains(game)) return refusal(404, "unknown game");
  // Each stream gets a fresh lease, sent back in the X-JIX-Stream header for later renewals.
  const auto lease = platform::Uuid::random().lowercase();
  leases_.insert(lease);
  // Only the format "delta-v1" gets delta frames. previous starts empty, so the first frame is
  // full, and filterKey keeps the raw query for nextFrame to parse again.
  stream = Stream{game, std::string(query), format == "delta-v1", std::nullopt};
  return {200, "text/event-stream", {"X-JIX-Stream: " + lease}, ""};
}

std::optional<std::string> RadarImitation::nextFrame(Stream& stream) {
  // The filter is parsed again from the stored query outside the lock; filterOf touches no shared
  // state.
  const auto filter = filterOf(stream.filterKey);
  if (!filter) return std::nullopt;
  const std::lock_guard lock(mutex_);
  const auto time = now();
  advance(time);
  // at() finds the game because openStream checked it and games_ never loses entries.
  const auto& game = games_.at(stream.game);
  // No frame is sent while the revision is the one last delivered.
  if (stream.previous && stream.previous->revision == game.revision) return std::nullopt;
  auto page = pageOf(game, *filter, time);
  json::Value payload;
  if (!stream.delta) {
    payload = page.toJson();
  } else if (!stream.previous) {
    payload = json::Value{{"kind", "full"}, {"filterKey", stream.filterKey}, {"page", page.toJson()}};
  } else {
    // Only the rooms that differ from what this stream delivered last travel in full.
    json::Value order = json::Value::array();
    json::Value changed = json::Value::array();
    // order lists every room on the new page. changed carries only rooms that are new to the page
    // or differ from their last delivered copy.
    for (const auto& room : page.rooms) {
      order.push_back(room.number);
      const auto* before = stream.previous->room(room.number);
      if (!before || !(*before == room)) changed.push_back(room.toJson());
    }
    auto meta = page.toJson();
    meta.erase("rooms");
    payload = json::Value{{"kind", "delta"},
                          {"filterKey", stream.filterKey},
                          {"baseRevision", *stream.previous->revision},
                          {"meta", meta},
                          {"order", order},
                          {"changed", changed}};
  }
  // The full page becomes the base for the next delta, whatever kind of frame was sent.
  stream.previous = std::move(page);
  return "event: snapshot\ndata: " + json::canonical(payload) + "\n\n";
}

}  // namespace jix::test
