/*
 * Keeps the cloud radar's room list: it reads one page of rooms at a time from the service with a
 * bearer credential, checks the shown page against a small manifest on each poll, and opens an
 * event stream that pushes newer pages while the radar is in use. Observable fields are assigned
 * through changes_, and each batch() scope lets observers hear one change per action. Each async
 * answer carries a generation, epoch or ticket taken when it was sent, and it is dropped once that
 * value has moved on. connect starts the network monitor and the poll loop; readAllRooms marks
 * rooms as requested and reads the first page; a read that is accepted lets the stream start. One
 * followed room is tracked apart, with its own page, notice, anchor and retry back-off, and a room
 * choice passes through choose, confirm or approve, and then permits.
 */
#include "radar/client/cloud_radar_store.hpp"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>

#include "platform/json.hpp"
#include "platform/text.hpp"
#include "platform/uuid.hpp"
#include "radar/client/cloud_radar_stream_candidate.hpp"

namespace jix::radar {

namespace json = platform::json;

namespace {

// Manifest polls ask this path itself; page reads and single-room reads append "/<game>" and a
// query.
constexpr std::string_view kRadarPath = "/functions/v1/jix-radar/v1/radar";
// These notices go to followedNotice_ only, never to notice_, so the followed room's state does
// not change the page list's display state.
constexpr std::string_view kNetworkLostFollowedNotice = "網路已中斷，保留上次資料。";
constexpr std::string_view kFollowedWaitingNotice = "等待雲端房間資料。";
constexpr std::string_view kFollowedMissingNotice = "雲端資料中沒有這台機台。";
constexpr std::string_view kFollowedConflictNotice = "目前機台資料不一致，請重新讀取。";
constexpr std::string_view kFollowedUnreadableNotice = "目前機台暫時無法讀取，稍後自動重試。";
constexpr std::string_view kFollowedKeptNotice = "更新失敗，保留上次資料，稍後自動重試。";

// Ten years of 365 days, the cap of every shift of a receipt anchor.
constexpr double kMaxAnchorShiftSeconds = 315'360'000;
// Clamps of the stream timings, in nanoseconds.
constexpr std::uint64_t kMinRenewal = 100'000'000, kMaxRenewal = 270'000'000'000;
// The renewal time runs from 0.1 s to 270 s and the retry base from 0.1 s to 30 s; the constructor
// clamps the settings into these ranges before they reach the stream session in milliseconds.
constexpr std::uint64_t kMinRetryBase = 100'000'000, kMaxRetryBase = 30'000'000'000;

// Game ids go into request paths: only lowercase letters and hyphens, so that an id can never
// change which resource is asked for.
bool isGameId(std::string_view game) {
  // The pattern is a function-local static, built once and then shared by every call.
  static const platform::text::Pattern pattern("[a-z-]+");
  return pattern.matches(game);
}

// Percent-encoding of a query value: everything but the URL's unreserved characters.
std::string encodeQueryValue(std::string_view value) {
  // Each byte that is not unreserved becomes '%' and two upper-case hex digits, high nibble first.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : value) {
    // The cast to unsigned char keeps bytes of 0x80 and above positive, so the shift below indexes
    // kHex within 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      encoded += c;
    } else {
      // Example: a space (byte 32) gives 32 >> 4 = 2 and 32 & 0x0f = 0, so "%20"; a UTF-8
      // multi-byte character is encoded byte by byte.
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0f];
    }
  }
  return encoded;
}

// The service origin as configured, or nothing when it is not a bare https origin on the default
// port: a user name, a path, a query or a fragment would change where the credential goes.
std::optional<platform::Url> serviceOriginOf(std::string_view text) {
  // The result is computed once, in the constructor; while it is nullopt, bearer refuses every
  // request with kServiceMisconfiguredNotice.
  auto url = platform::Url::parse(text);
  if (!url || !platform::isPlainHttps(*url, platform::HttpsPorts::defaultOnly)) return std::nullopt;
  if (url->host.empty() || url->path != "/" || url->query || url->fragment) return std::nullopt;
  return url;
}

// Gives base · 2^(count − 1), capped. For rate limits (base 120, cap 1800, count 1 to 5) that is
// 120, 240, 480, 960, then 1800; for the followed room (base 60, cap 300, count 1 to 4) it is 60,
// 120, 240, then 300.
double backoffSeconds(std::int64_t count, double base, double cap) {
  return std::min(base * std::pow(2.0, static_cast<double>(count - 1)), cap);
}

// Room numbers are compared in the canonical form the switch approval defines, so a followed
// number matches each spelling that canonicalizes to it.
std::optional<std::string> canonicalNumber(std::string_view number) {
  return JixRoomSwitchApproval::canonicalNumber(number);
}

// A body decoded as `T`, or nothing when it is no JSON of at most `maxBytes` or misses a key.
template <typename T>
std::optional<T> decode(const std::string& body, std::size_t maxBytes) {
  // The size limit is applied by the parser; text over it or not JSON gives nothing without
  // calling fromJson.
  const auto value = json::parse(body, maxBytes);
  if (!value) return std::nullopt;
  try {
    // Only json::DecodeError is turned into nothing; any other exception from fromJson reaches the
    // caller.
    return T::fromJson(*value);
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace

// serviceOrigin_ is built from settings_ after the move, not from the moved-from parameter.
CloudRadarStore::CloudRadarStore(platform::Clock& clock, platform::Scheduler& scheduler, platform::HttpClient& network,
                                 CloudRadarStoreSettings settings, RadarNetworkMonitor* monitor)
    : clock_(clock),
      scheduler_(scheduler),
      network_(network),
      settings_(std::move(settings)),
      serviceOrigin_(serviceOriginOf(settings_.serviceOrigin)),
      monitor_(monitor) {
  // Example: a renewal of 0 becomes 100,000,000 ns (100 ms), and one of 600 s becomes 270 s.
  settings_.streamRenewalNanoseconds = std::clamp(settings_.streamRenewalNanoseconds, kMinRenewal, kMaxRenewal);
  settings_.streamRetryBaseNanoseconds = std::clamp(settings_.streamRetryBaseNanoseconds, kMinRetryBase, kMaxRetryBase);
}

// Callbacks that are still queued hold a weak_ptr to alive_ and do nothing once it has expired;
// here the monitor, the stream and every request still in requests_ are stopped as well.
CloudRadarStore::~CloudRadarStore() {
  if (monitor_) monitor_->stop();
  if (streamTask_) streamTask_->cancel();
  for (const auto id : requests_) network_.cancel(id);
}

// --- derivations ---------------------------------------------------------------------------------

const std::map<std::string, std::string>& CloudRadarStore::titles() {
  // Built once and shared; a game missing from it falls back to the generic title in title().
  static const std::map<std::string, std::string> table{{"egyptian-mythology", "戰神賽特"},
                                                        {"golden-seth", "戰神賽特2 覺醒之力"}};
  return table;
}

std::string CloudRadarStore::title() const {
  const auto found = titles().find(game_.get());
  return found == titles().end() ? "賽特選房" : found->second;
}

// The monotonic uptime in seconds; every receipt anchor below is kept on this clock, so wall-clock
// changes do not alter ages.
double CloudRadarStore::uptime() const { return static_cast<double>(clock_.uptimeNs()) / 1e9; }

// A page counts as fresh only while its oldest room check is younger than kFreshnessMs; with no
// page, no first check or no receipt anchor it is stale.
bool CloudRadarStore::isStale() const {
  const auto& page = page_.get();
  if (!page || !page->firstCheckedAt || !pageReceivedAtUptime_) return true;
  if (page->stale) return true;
  // The elapsed time is clamped at zero, so an anchor later than the current uptime never makes
  // the page younger.
  const double elapsedMs = std::max(uptime() - *pageReceivedAtUptime_, 0.0) * 1'000;
  // Age = serverTime − firstCheckedAt + time since receipt. Example: serverTime 1,000,000 ms,
  // firstCheckedAt 940,000 ms, received 20 s ago gives 60,000 + 20,000 = 80,000 ms.
  const double age = static_cast<double>(page->serverTime) - static_cast<double>(*page->firstCheckedAt) + elapsedMs;
  return age >= static_cast<double>(CloudRadarFormat::kFreshnessMs);
}

// True when the page reports an update in progress whose capture time, carried forward by the time
// since receipt, is more than 180,000 ms (three minutes) in the past.
bool CloudRadarStore::progressDelayed() const {
  const auto& page = page_.get();
  if (!page || !pageReceivedAtUptime_) return false;
  const auto progress = CloudRadarScanProgress::of(*page);
  if (!progress || !progress->updating) return false;
  const double elapsedMs = std::max(uptime() - *pageReceivedAtUptime_, 0.0) * 1'000;
  return static_cast<double>(page->serverTime) - static_cast<double>(progress->capturedAt) + elapsedMs > 180'000;
}

bool CloudRadarStore::initialScanDelayed() const {
  return page_.get() && page_.get()->initialScan && progressDelayed();
}

// Recency is given only for a check time inside the page's own [firstCheckedAt, lastCheckedAt]
// range, measured from the page's serverTime plus the time since receipt.
std::optional<CloudRadarRecency> CloudRadarStore::recency(std::int64_t checkedAt) const {
  const auto& page = page_.get();
  if (!page || !pageReceivedAtUptime_ || !page->firstCheckedAt || !page->lastCheckedAt) return std::nullopt;
  if (checkedAt < *page->firstCheckedAt || checkedAt > *page->lastCheckedAt) return std::nullopt;
  return CloudRadarRecency::make(page->serverTime, checkedAt, uptime() - *pageReceivedAtUptime_);
}

// The checks run in priority order and the first match wins: a notice outranks loading, and
// loading outranks the page's own staleness.
CloudRadarDisplayState CloudRadarStore::displayState() const {
  using enum CloudRadarDisplayState;
  if (!hasRequestedRooms_.get()) return idle;
  if (!notice_.get().empty()) return unavailable;
  // A read in progress over a page that already lists rooms shows as updating; with no page or an
  // empty one it shows as connecting.
  if (loading_.get()) return page_.get() && page_.get()->total != 0 ? updating : connecting;
  if (!page_.get()) return connecting;
  if (page_.get()->total == 0) return waiting;
  // A stale page still counts as updating when at least one of its rooms passes
  // roomDataAcceptable.
  if (isStale()) return canSelectRooms() ? updating : expired;
  return selectionReady_.get() ? ready : checking;
}

std::string CloudRadarStore::statusText() const {
  switch (displayState()) {
    case CloudRadarDisplayState::idle: return "按下讀取，開始找房";
    case CloudRadarDisplayState::connecting: return "正在連接雲端雷達";
    case CloudRadarDisplayState::updating:
      // The updating state has two texts: one for a stale page whose rooms may still be chosen
      // while no read runs, one for a read in progress.
      return isStale() && !loading_.get() ? "部分房間已更新，可先選擇" : "正在更新，可先查看";
    case CloudRadarDisplayState::unavailable:
      if (credentialNeeded()) return std::string(kCredentialNeededStatus);
      return page_.get() ? "暫時無法更新" : "暫時無法連線";
    case CloudRadarDisplayState::expired: return "資料已過期，等待更新";
    case CloudRadarDisplayState::waiting:
      // page_ is set in this case: displayState returns waiting only after it has checked that a
      // page exists.
      if (!page_.get()->initialScan) return "等待採集資料";
      return initialScanDelayed() ? "暫無新進度，等待恢復" : "正在建立房間資料";
    case CloudRadarDisplayState::checking: return "房間資料核對中";
    case CloudRadarDisplayState::ready:
      if (progressDelayed()) return "暫無新進度，可先查看";
      return streamConnected_.get() ? "已連線・自動更新" : "已讀取雲端資料";
  }
  // Reached only for a value outside the enumerators.
  return {};
}

bool CloudRadarStore::credentialNeeded() const {
  return notice_.get() == kCredentialMissingNotice || notice_.get() == kCredentialMalformedNotice;
}

// Selection needs a settled, valid filter, a page ready for selection, a live connection and no
// notice; on a stale page, at least one room must still be acceptable.
bool CloudRadarStore::canSelectRooms() const {
  if (!connected() || !selectionReady_.get() || loading_.get() || filtersPending_.get() || !notice_.get().empty() ||
      !validFilters()) {
    return false;
  }
  if (!isStale()) return true;
  // page_ is set here: selectionReady_ is made true only where a page is assigned, and each path
  // that clears page_ also clears selectionReady_.
  return std::ranges::any_of(page_.get()->rooms,
                             [&](const CloudRadarRoom& room) { return roomDataAcceptable(room.number); });
}

bool CloudRadarStore::roomReadComplete() const {
  return hasRequestedRooms_.get() && !loading_.get() && notice_.get().empty() && selectionReady_.get() && !isStale() &&
         page_.get() && page_.get()->total > 0;
}

// Each filter field must parse as a number; the minimum is compared with the maximum only when a
// maximum has been typed, so an empty maximum sets no upper bound.
bool CloudRadarStore::validFilters() const {
  const auto minimum = CloudRadarFormat::filterNumber(minimumReturn_.get(), 0);
  const auto maximum = CloudRadarFormat::filterNumber(maximumReturn_.get(), 0);
  const auto volume = CloudRadarFormat::filterNumber(minimumVolume_.get(), 0);
  if (!minimum || !maximum || !volume) return false;
  return maximumReturn_.get().empty() || *minimum <= *maximum;
}

// On a fresh page each listed room is acceptable. On a stale page a room is acceptable only while
// a collection is refreshing, the room was checked after that refresh began, and its recency is
// below kAttentionSeconds.
bool CloudRadarStore::roomDataAcceptable(std::string_view number) const {
  if (!page_.get()) return false;
  const auto* room = page_.get()->room(number);
  if (!room) return false;
  if (!isStale()) return true;
  const auto& collection = page_.get()->collection;
  if (!collection || collection->state != "refreshing" || room->checkedAt < collection->startedAt) return false;
  const auto age = recency(room->checkedAt);
  return age && age->seconds < CloudRadarRecency::kAttentionSeconds;
}

bool CloudRadarStore::canSelectRoom(std::string_view number) const {
  return canSelectRooms() && roomDataAcceptable(number);
}

// Returns the uptime from which the page's age is counted. For a new page of the same game whose
// serverTime lags the timeline of the shown page, the anchor moves back by that lag. Example: the
// shown page has serverTime 100,000 ms and was received at uptime 50 s; at uptime 60 s a page with
// serverTime 105,000 ms gives a lag of 10,000 − 5,000 = 5,000 ms, so the anchor becomes 55 s.
double CloudRadarStore::sourceAgeAnchor(const CloudRadarPage& next) const {
  const double now = uptime();
  if (!page_.get() || page_.get()->game != next.game || !pageReceivedAtUptime_) return now;
  const double lagMs = std::max(now - *pageReceivedAtUptime_, 0.0) * 1'000 +
                       (static_cast<double>(page_.get()->serverTime) - static_cast<double>(next.serverTime));
  // Written as !(lagMs > 0) so that a NaN lag also keeps the current uptime.
  if (!(lagMs > 0)) return now;
  // The shift is capped at kMaxAnchorShiftSeconds, so a huge serverTime gap cannot push the anchor
  // arbitrarily far back.
  return now - std::min(lagMs / 1'000, kMaxAnchorShiftSeconds);
}

// The radar counts as in use only after rooms were requested, while the app is active and at least
// one radar view is visible; polling results, the stream and reconnects all depend on this.
bool CloudRadarStore::inUse() const {
  return hasRequestedRooms_.get() && appActive_ && (radarVisible_ || dockRadarVisible_);
}

// --- connection ----------------------------------------------------------------------------------

void CloudRadarStore::connect(const std::shared_ptr<JixProfileSession>& profile) {
  // A call for the profile already connected while polling is a no-op, so a repeated connect does
  // not restart the poll loop.
  assert(scheduler_.isMainThread());
  if (profile && profile_.lock() == profile && polling_) return;
  // One batch covers the whole disconnect-and-reconnect, so observers see the reset and the new
  // connection as one change.
  auto batch = changes_.batch();
  disconnect();
  profile_ = profile;
  if (monitor_) {
    // Each start gets a new token; disconnect also increments monitorToken_, so callbacks from an
    // older monitor fail the token check.
    const auto token = ++monitorToken_;
    monitor_->start([this, alive = std::weak_ptr<int>(alive_), token](bool reachable) {
      // A monitor replaced or stopped since is not heard any more.
      if (alive.expired() || token != monitorToken_) return;
      networkPathChanged(reachable);
    });
  }
  polling_ = true;
  // Bumping pollLoop_ retires a continuation that an earlier loop still has pending.
  ++pollLoop_;
  // A delay of 0 still runs the first step through the scheduler, after connect has returned and
  // its batch has notified.
  timer_ = scheduler_.after(0, [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) pollLoopStep();
  });
}

// Each step polls once, then schedules the next step kPollIntervalMs later; the wait counts from
// when the poll ended, not from when it began.
void CloudRadarStore::pollLoopStep() {
  if (!polling_) return;
  const auto loop = pollLoop_;
  pollWhileAppActive([this, alive = std::weak_ptr<int>(alive_), loop] {
    // The next step starts 60 seconds after this one ended, and only for the same connection.
    if (alive.expired() || !polling_ || loop != pollLoop_) return;
    timer_ = scheduler_.after(kPollIntervalMs, [this, alive] {
      if (!alive.expired()) pollLoopStep();
    });
  });
}

// Returns the store to its idle state: the followed room, stream, timers, monitor and every page
// field are reset, and the generation is bumped so answers still in flight are ignored.
void CloudRadarStore::disconnect() {
  auto batch = changes_.batch();
  clearFollowedRoom();
  stopStream();
  polling_ = false;
  timer_.cancel();
  debounce_.cancel();
  reconnectTask_.cancel();
  ++monitorToken_;
  if (monitor_) monitor_->stop();
  networkReachable_.reset();
  lastReconnectAt_.reset();
  ++generation_;
  profile_.reset();
  changes_.assign(hasRequestedRooms_, false);
  pageReceivedAtUptime_.reset();
  changes_.assign(page_, std::nullopt);
  changes_.assign(selected_, std::nullopt);
  changes_.assign(confirmed_, std::nullopt);
  changes_.assign(offset_, 0);
  changes_.assign(loading_, false);
  changes_.assign(selectionReady_, false);
  changes_.assign(filtersPending_, false);
  changes_.assign(notice_, std::string());
  // The rate-limit back-off is forgotten, so the next connection may poll at once.
  rateLimitCount_ = 0;
  nextAutomaticPollAt_ = 0;
}

void CloudRadarStore::clearFollowedRoom() {
  auto batch = changes_.batch();
  // Bumping followedGeneration_ makes answerFollowedRoom ignore a single-room read that is still
  // in flight.
  ++followedGeneration_;
  followedGame_.reset();
  changes_.assign(followedNumber_, std::nullopt);
  changes_.assign(followedRoom_, std::nullopt);
  followedPage_.reset();
  followedReceivedAtUptime_.reset();
  changes_.assign(followedLoading_, false);
  changes_.assign(followedNotice_, std::string());
  followedAttemptedRevision_.reset();
  followedRetryAt_.reset();
  followedFailures_ = 0;
}

// --- event stream --------------------------------------------------------------------------------

void CloudRadarStore::stopStream() {
  auto batch = changes_.batch();
  // The new epoch makes each host callback of the old session fail its epoch check.
  ++streamEpoch_;
  // streamTask_ is emptied before cancel runs, so startStreamIfPossible sees no session from here
  // on.
  if (auto task = std::move(streamTask_)) task->cancel();
  streamLeaseID_.reset();
  changes_.assign(streamConnected_, false);
}

// These values are copied into each stream ticket; streamCurrent compares them, so any change of
// game, offset or filter retires the session.
std::vector<std::string> CloudRadarStore::streamContext() const {
  return {game_.get(),          platform::text::formatInt(offset_.get()),
          period_.get(),        sort_.get(),
          minimumReturn_.get(), maximumReturn_.get(),
          minimumVolume_.get()};
}

// Example: period "rolling30", sort "fresh", empty limits and offset 0 give
// "period=rolling30&sort=fresh&min=&max=&volume=&offset=0".
std::string CloudRadarStore::filterQuery() const {
  std::string query = "period=" + encodeQueryValue(period_.get());
  query += "&sort=" + encodeQueryValue(sort_.get());
  query += "&min=" + encodeQueryValue(minimumReturn_.get());
  query += "&max=" + encodeQueryValue(maximumReturn_.get());
  query += "&volume=" + encodeQueryValue(minimumVolume_.get());
  query += "&offset=" + platform::text::formatInt(offset_.get());
  return query;
}

std::optional<std::string> CloudRadarStore::streamURL() const {
  // The credential goes with the stream, so its origin must be bare: a user, a path, a query or a
  // fragment would change where it goes.
  const auto origin = platform::Url::parse(settings_.streamOrigin);
  // An empty path or "/" is accepted; any other path, a query, a fragment or user information
  // refuses the stream.
  if (!origin || (origin->path != "" && origin->path != "/") || origin->query || origin->fragment || origin->user ||
      origin->password) {
    return std::nullopt;
  }
  if (!isGameId(game_.get())) return std::nullopt;
  // The game id has passed isGameId, so it can only add one path segment.
  const std::string url = origin->originText() + "/v1/events/" + game_.get() + "?" + filterQuery();
  // The finished URL must also pass the configured host list before it is used.
  if (!CloudRadarStreamCandidate::allowed(url, settings_.streamHosts)) return std::nullopt;
  return url;
}

// Starts a stream only when no session exists, the radar is in use, no read or filter change is
// pending, the filters are valid, and a credential other than the last refused one is present. A
// page for the current game and offset must be shown, and the profile must carry a game account.
void CloudRadarStore::startStreamIfPossible() {
  assert(scheduler_.isMainThread());
  if (streamTask_ || !inUse() || loading_.get() || filtersPending_.get() || !validFilters()) return;
  const auto profile = this->profile();
  if (!profile || !profile->radarCredential()) return;
  // Only the SHA-256 digest of a refused credential is kept; a changed credential produces a
  // different digest and may try again.
  if (streamRefusedCredential_ && *streamRefusedCredential_ == platform::sha256(*profile->radarCredential())) return;
  if (!page_.get() || page_.get()->game != game_.get() || page_.get()->offset != offset_.get()) return;
  auto url = streamURL();
  if (!url || profile->gameAccount().empty()) return;

  // Each session gets a new epoch; its ticket also freezes the context, game, offset and account
  // that it was opened for.
  StreamTicket ticket{++streamEpoch_, streamContext(), game_.get(), offset_.get(), profile->gameAccount()};
  const auto alive = std::weak_ptr<int>(alive_);
  CloudRadarStreamSession::Host host;
  // Every host callback checks alive first, because the session may call back after the store is
  // gone.
  host.current = [this, alive, ticket] { return !alive.expired() && streamCurrent(ticket); };
  host.credential = [this, alive]() -> std::optional<std::string> {
    if (alive.expired()) return std::nullopt;
    const auto profile = this->profile();
    if (!profile) return std::nullopt;
    return profile->radarCredential();
  };
  // Only the session of the current epoch sees a stored lease; an older one gets nothing to renew.
  host.leaseID = [this, alive, epoch = ticket.epoch]() -> std::optional<std::string> {
    if (alive.expired() || epoch != streamEpoch_) return std::nullopt;
    return streamLeaseID_;
  };
  // At each new connection the session's stored lease is dropped, but only when the session is
  // still current.
  host.opening = [this, alive, epoch = ticket.epoch] {
    if (!alive.expired() && epoch == streamEpoch_) streamLeaseID_.reset();
  };
  host.lease = [this, alive, ticket](const std::string& id) {
    if (!alive.expired()) streamLease(ticket, id);
  };
  host.page = [this, alive, ticket](const CloudRadarPage& page) {
    if (!alive.expired()) streamPage(ticket, page);
  };
  host.streamEnded = [this, alive, ticket](const RadarStreamOutcome& outcome) {
    if (alive.expired()) return CloudRadarStreamSession::AfterStream{};
    return streamEnded(ticket, outcome);
  };
  host.ended = [this, alive, ticket] {
    if (!alive.expired()) streamSessionEnded(ticket);
  };

  CloudRadarStreamSession::Settings settings;
  settings.url = std::move(*url);
  settings.game = ticket.game;
  settings.offset = ticket.offset;
  settings.hosts = settings_.streamHosts;
  // Nanoseconds become milliseconds by integer division; example: the maximum renewal of
  // 270,000,000,000 ns becomes 270,000 ms.
  settings.renewalMs = static_cast<std::int64_t>(settings_.streamRenewalNanoseconds / 1'000'000);
  settings.retryBaseMs = static_cast<std::int64_t>(settings_.streamRetryBaseNanoseconds / 1'000'000);
  streamTask_ = CloudRadarStreamSession::start(RadarStreamServices{network_, scheduler_, clock_}, std::move(settings),
                                               std::move(host));
}

// A ticket stays current only for its own epoch, while the radar is in use and while the profile's
// game account and the filter context match those it was opened with.
bool CloudRadarStore::streamCurrent(const StreamTicket& ticket) const {
  if (ticket.epoch != streamEpoch_ || !inUse()) return false;
  const auto profile = this->profile();
  return profile && profile->gameAccount() == ticket.account && streamContext() == ticket.context;
}

void CloudRadarStore::streamLease(const StreamTicket& ticket, const std::string& id) {
  // A lease that arrives for a retired session is not kept: renewing it would serve nobody.
  if (streamCurrent(ticket)) streamLeaseID_ = id;
}

CloudRadarStreamSession::AfterStream CloudRadarStore::streamEnded(const StreamTicket& ticket,
                                                                  const RadarStreamOutcome& outcome) {
  if (!streamCurrent(ticket)) return {};
  auto batch = changes_.batch();
  // The returned value first records whether the stream had been connected when it ended.
  CloudRadarStreamSession::AfterStream after{streamConnected_.get()};
  changes_.assign(streamConnected_, false);
  streamLeaseID_.reset();
  if (outcome.kind == RadarStreamOutcome::Kind::unauthorized) {
    // The user is told as after a refused read, and the session ends: the same credential would
    // be refused on every retry. A stream is opened again once the credential has changed or a
    // page read has been accepted.
    if (const auto profile = this->profile(); profile && profile->radarCredential()) {
      streamRefusedCredential_ = platform::sha256(*profile->radarCredential());
    }
    changes_.assign(selectionReady_, false);
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    changes_.assign(notice_, kCredentialRefusedNotice);
    return after;
  }
  if (outcome.kind == RadarStreamOutcome::Kind::rateLimited) {
    // The service asks the radar to slow down, whichever request it answered: the reads' back-off
    // applies, and the session waits as long before it asks again. The candidate goes as after
    // any rate-limited answer.
    rateLimited();
    changes_.assign(selectionReady_, false);
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    // The hold-off is the time left until the next automatic poll, rounded to milliseconds and
    // never negative; example: after the first rate limit, nextAutomaticPollAt_ is 120 s away, so
    // the hold-off is 120,000 ms.
    after.holdOffMs = std::max<std::int64_t>(std::llround((nextAutomaticPollAt_ - uptime()) * 1'000), 0);
    return after;
  }
  // A dropped stream leaves the shown page as good as the last read or streamed page made it: it
  // stays, and with it what the user has chosen. The poll loop reads the radar again while the
  // stream is away, and the status line no longer says that it updates itself.
  if (!page_.get()) {
    changes_.assign(selectionReady_, false);
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    changes_.assign(notice_, kStreamLostNotice);
  }
  return after;
}

void CloudRadarStore::streamSessionEnded(const StreamTicket& ticket) {
  // A session retired by a newer one leaves the newer one's fields alone.
  if (ticket.epoch != streamEpoch_) return;
  auto batch = changes_.batch();
  changes_.assign(streamConnected_, false);
  streamLeaseID_.reset();
  streamTask_.reset();
}

// Accepts a page pushed by the stream, checked like a read page: same account, same context and
// filters, and newer by replaces().
void CloudRadarStore::streamPage(const StreamTicket& ticket, const CloudRadarPage& page) {
  if (ticket.epoch != streamEpoch_) return;
  auto batch = changes_.batch();
  const auto profile = this->profile();
  if (!profile || profile->gameAccount() != ticket.account) {
    // Another account's rooms must not stay on screen, nor be read on its behalf.
    stopStream();
    ++generation_;
    changes_.assign(page_, std::nullopt);
    pageReceivedAtUptime_.reset();
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    changes_.assign(selectionReady_, false);
    changes_.assign(hasRequestedRooms_, false);
    changes_.assign(loading_, false);
    changes_.assign(notice_, kAccountChangedNotice);
    return;
  }
  // A page from an outdated context is ignored silently; the next filter change or poll starts
  // again.
  if (!inUse() || streamContext() != ticket.context || page.game != game_.get() || page.offset != offset_.get()) {
    return;
  }
  if (!page.matches(period_.get(), sort_.get(), minimumReturn_.get(), maximumReturn_.get(), minimumVolume_.get())) {
    // A page made for another filter means the service and the client disagree; reading on
    // would show rooms the user did not ask for.
    stopStream();
    changes_.assign(selectionReady_, false);
    changes_.assign(notice_, kStreamMismatchNotice);
    return;
  }
  if (!page.replaces(page_.get() ? &*page_.get() : nullptr)) return;
  ++generation_;  // a page request in flight would otherwise overwrite the newer streamed page
  changes_.assign(loading_, false);
  changes_.assign(filtersPending_, false);
  rateLimitCount_ = 0;
  nextAutomaticPollAt_ = 0;
  // The anchor must be computed before page_ is replaced, because sourceAgeAnchor measures the lag
  // against the page shown until now.
  pageReceivedAtUptime_ = sourceAgeAnchor(page);
  changes_.assign(page_, page);
  // The followed room is updated from the page that was just stored, so its checks see the new
  // page_.
  updateFollowedRoom(*page_.get());
  // Rooms become selectable when the page lists at least one and is either fresh or carries
  // collection details, which roomDataAcceptable needs for stale pages.
  changes_.assign(selectionReady_, page_.get()->total >= 1 && (!page_.get()->stale || page_.get()->collection));
  changes_.assign(notice_, std::string());
  changes_.assign(streamConnected_, true);
  // A confirmed room that the new page no longer supports is unconfirmed, so permits cannot
  // approve it later.
  if (confirmed_.get() && !roomDataAcceptable(*confirmed_.get())) changes_.assign(confirmed_, std::nullopt);
}

// Each visibility setter records inUse() before the change, so wakeOnVisibilityChange can tell
// whether use has just begun.
void CloudRadarStore::setRadarVisible(bool visible) {
  const bool was = inUse();
  radarVisible_ = visible;
  wakeOnVisibilityChange(was);
}

void CloudRadarStore::setDockRadarVisible(bool visible) {
  const bool was = inUse();
  dockRadarVisible_ = visible;
  wakeOnVisibilityChange(was);
}

void CloudRadarStore::setAppActive(bool active) {
  const bool was = inUse();
  appActive_ = active;
  wakeOnVisibilityChange(was);
}

// When use has just begun on a live connection, one poll is posted at once instead of waiting for
// the poll timer; when use has ended, the stream and any pending reconnect stop.
void CloudRadarStore::wakeOnVisibilityChange(bool wasPolling) {
  if (inUse()) {
    if (wasPolling || !connected()) return;
    scheduler_.post([this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired()) pollWhileAppActive({});
    });
    return;
  }
  reconnectTask_.cancel();
  stopStream();
}

void CloudRadarStore::pollWhileAppActive(std::function<void()> done) {
  const auto finish = [&done] {
    if (done) done();
  };
  // While the radar is not in use the poll loop keeps running but sends nothing.
  if (!inUse() || !connected()) return finish();
  {
    auto batch = changes_.batch();
    if (deferForNetwork() || deferForRateLimit()) return finish();
  }
  // With the stream connected, no page or manifest read is sent.
  if (streamConnected_.get()) {
    // The stream keeps the page current; the observers still redraw ages and status texts. No batch
    // is open here, so the mark notifies at once, apart from what the followed room's retry changes.
    changes_.markChanged();
    retryFollowedRoomIfDue(std::move(done));
    return;
  }
  // Without the stream the order is: poll the page, retry the followed room when due, then try to
  // open the stream, then call done.
  pollForUpdates([this, alive = std::weak_ptr<int>(alive_), done = std::move(done)]() mutable {
    if (alive.expired()) return;
    retryFollowedRoomIfDue([this, alive, done = std::move(done)] {
      if (alive.expired()) return;
      startStreamIfPossible();
      if (done) done();
    });
  });
}

// networkReachable_ starts unknown; only a change of verdict acts, and only after rooms have been
// requested.
void CloudRadarStore::networkPathChanged(bool reachable) {
  if (networkReachable_ == reachable) return;
  const auto previous = networkReachable_;
  networkReachable_ = reachable;
  if (!hasRequestedRooms_.get()) return;
  auto batch = changes_.batch();
  // Losing the network keeps the page but makes nothing selectable, and cancels reads, the stream
  // and pending reconnects.
  if (!reachable) {
    stopStream();
    reconnectTask_.cancel();
    debounce_.cancel();
    ++generation_;
    changes_.assign(loading_, false);
    changes_.assign(selectionReady_, false);
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    if (followedNumber_.get()) {
      changes_.assign(followedNotice_, kNetworkLostFollowedNotice);
      // A followed room with no record becomes due for a retry right away, so it is read as soon
      // as the network returns.
      if (!followedRoom_.get()) followedRetryAt_ = uptime();
    }
    changes_.assign(notice_, kNetworkLostNotice);
    return;
  }
  if (previous != false) return;  // a first verdict of reachable says nothing new
  if (deferForRateLimit()) return;
  // The notice differs by whether a radar view is visible, checked directly because inUse() also
  // needs rooms requested.
  changes_.assign(notice_,
                  appActive_ && (radarVisible_ || dockRadarVisible_) ? kNetworkBackNotice : kNetworkBackHiddenNotice);
  if (inUse() && connected()) scheduleNetworkRecovery();
}

// The first recovery waits 0.5 s; after that, recoveries are spaced at least 5 s apart. Example: a
// reconnect 2 s ago gives 3 s; one 10 s ago gives 0.5 s; an elapsed time below zero gives 5 s.
void CloudRadarStore::scheduleNetworkRecovery() {
  reconnectTask_.cancel();
  double delay = 0.5;
  if (lastReconnectAt_) {
    const double elapsed = uptime() - *lastReconnectAt_;
    delay = elapsed >= 0 ? std::max(5 - elapsed, 0.5) : 5;
  }
  reconnectTask_ = scheduler_.after(static_cast<std::int64_t>(std::llround(delay * 1'000)),
                                    [this, alive = std::weak_ptr<int>(alive_)] {
                                      if (alive.expired()) return;
                                      // The conditions are checked again when the timer fires,
                                      // since use, the network or the connection may have changed
                                      // in the meantime.
                                      if (!inUse() || networkReachable_ != true || !connected()) return;
                                      lastReconnectAt_ = uptime();
                                      pollWhileAppActive({});
                                    });
}

bool CloudRadarStore::deferForNetwork() {
  // Only a known loss defers; an unknown verdict (no report yet) lets requests go out.
  if (networkReachable_ != false) return false;
  auto batch = changes_.batch();
  changes_.assign(loading_, false);
  changes_.assign(selectionReady_, false);
  changes_.assign(notice_, kNetworkLostNotice);
  return true;
}

bool CloudRadarStore::deferForRateLimit() {
  // Written as !(uptime < next) so that a NaN also lets the request go out.
  if (!(uptime() < nextAutomaticPollAt_)) return false;
  auto batch = changes_.batch();
  changes_.assign(loading_, false);
  changes_.assign(selectionReady_, false);
  changes_.assign(notice_, kRateLimitedNotice);
  return true;
}

void CloudRadarStore::rateLimited() {
  auto batch = changes_.batch();
  // The count stops at 5, which keeps the back-off at its 1800 s cap.
  rateLimitCount_ = std::min<std::int64_t>(rateLimitCount_ + 1, 5);
  nextAutomaticPollAt_ = uptime() + backoffSeconds(rateLimitCount_, 120, 1'800);
  changes_.assign(notice_, kRateLimitedNotice);
}

// --- requests ------------------------------------------------------------------------------------

std::optional<std::string> CloudRadarStore::bearer(const JixProfileSession* profile, std::string* why) const {
  if (!serviceOrigin_) {
    *why = kServiceMisconfiguredNotice;
    return std::nullopt;
  }
  if (!profile || !profile->radarCredential()) {
    *why = kCredentialMissingNotice;
    return std::nullopt;
  }
  // Checked on every request: the credential goes into a header, where a line break would add
  // headers of the sender's choosing.
  if (!JixProfileSession::isRadarCredential(*profile->radarCredential())) {
    *why = kCredentialMalformedNotice;
    return std::nullopt;
  }
  return "Bearer " + *profile->radarCredential();
}

// The generation is taken after reload or poll has bumped it, so the answer can tell whether a
// newer request followed.
CloudRadarStore::Snapshot CloudRadarStore::snapshot() const {
  return Snapshot{generation_, game_.get(),          offset_.get(),        period_.get(),
                  sort_.get(), minimumReturn_.get(), maximumReturn_.get(), minimumVolume_.get()};
}

// The generation is left out on purpose: this compares only the filters the user can change.
bool CloudRadarStore::filterUnchanged(const Snapshot& snapshot) const {
  return snapshot.game == game_.get() && snapshot.offset == offset_.get() && snapshot.period == period_.get() &&
         snapshot.sort == sort_.get() && snapshot.minimumReturn == minimumReturn_.get() &&
         snapshot.maximumReturn == maximumReturn_.get() && snapshot.minimumVolume == minimumVolume_.get();
}

// Sends one GET with the credential in its header; done receives an Answer that is left unaccepted
// on any transport error, wrong address or wrong type.
void CloudRadarStore::send(std::string url, const std::string& authorization, std::size_t maxBytes,
                           std::function<void(Answer)> done) {
  using namespace std::chrono_literals;
  platform::HttpRequest request;
  request.url = url;
  request.headers = {{"Authorization", authorization}};
  request.timeout = 15s;
  request.idleTimeout = 10s;
  request.connectTimeout = 10s;
  request.maxBodyBytes = maxBytes;

  struct Pending {
    platform::HttpRequestId id = 0;
    std::function<void(Answer)> done;
  };
  // The pending record is shared by both handlers: the id is filled in after start, and done is
  // moved out on the first finish, so done runs at most once even if onComplete follows a refusal
  // in onHead.
  auto pending = std::make_shared<Pending>();
  pending->done = std::move(done);
  const auto finish = [this, pending](Answer answer) {
    requests_.erase(pending->id);
    auto done = std::move(pending->done);
    if (done) done(std::move(answer));
  };

  platform::HttpHandlers handlers;
  handlers.onHead = [this, alive = std::weak_ptr<int>(alive_), url, pending,
                     finish](const platform::HttpResponseHead& head) {
    if (alive.expired()) return;
    // The answer must come from the address asked (redirects are never followed, so a 3xx is
    // judged here as it stands) and be JSON; anything else is refused before its body is read.
    if (head.url == url && head.mimeType() == "application/json") return;
    // The refused request is cancelled before finish so its body is not read.
    network_.cancel(pending->id);
    finish(Answer{});
  };
  handlers.onComplete = [alive = std::weak_ptr<int>(alive_), finish](platform::HttpResult result) {
    if (alive.expired()) return;
    // A transport error or a missing head yields an unaccepted Answer; status codes are judged
    // later by statusAccepted.
    if (result.error != platform::HttpError::none || !result.head) return finish(Answer{});
    finish(Answer{true, result.head->status, std::move(result.body)});
  };
  pending->id = network_.start(std::move(request), std::move(handlers));
  requests_.insert(pending->id);
}

// The setters only assign; no read starts from them.
void CloudRadarStore::setGame(std::string value) { changes_.assign(game_, std::move(value)); }

void CloudRadarStore::setPeriod(std::string value) { changes_.assign(period_, std::move(value)); }

void CloudRadarStore::setSort(std::string value) { changes_.assign(sort_, std::move(value)); }

void CloudRadarStore::setMinimumReturn(std::string value) { changes_.assign(minimumReturn_, std::move(value)); }

void CloudRadarStore::setMaximumReturn(std::string value) { changes_.assign(maximumReturn_, std::move(value)); }

void CloudRadarStore::setMinimumVolume(std::string value) { changes_.assign(minimumVolume_, std::move(value)); }

// --- page reads ----------------------------------------------------------------------------------

void CloudRadarStore::readAllRooms(std::function<void()> done) {
  auto batch = changes_.batch();
  // A call during a read only runs done and never starts a second read.
  if (loading_.get()) {
    if (done) done();
    return;
  }
  stopStream();
  reconnectTask_.cancel();
  changes_.assign(hasRequestedRooms_, true);
  if (deferForNetwork() || deferForRateLimit()) {
    if (done) done();
    return;
  }
  // Leaving a page beyond the first marks the filters as pending, so a failed read shows the
  // filter-failure notice instead of keeping the old page.
  if (page_.get() && page_.get()->offset != 0) changes_.assign(filtersPending_, true);
  changes_.assign(offset_, 0);
  changes_.assign(selected_, std::nullopt);
  changes_.assign(confirmed_, std::nullopt);
  reload([this, alive = std::weak_ptr<int>(alive_), done = std::move(done)] {
    if (alive.expired()) return;
    startStreamIfPossible();
    if (done) done();
  });
}

void CloudRadarStore::reload(std::function<void()> done) {
  auto batch = changes_.batch();
  const auto finish = [&done] {
    if (done) done();
  };
  // Nothing is read before the user has asked for rooms.
  if (!hasRequestedRooms_.get()) return finish();
  if (deferForNetwork() || deferForRateLimit()) return finish();
  changes_.assign(selectionReady_, false);
  if (!validFilters()) {
    changes_.assign(loading_, false);
    changes_.assign(notice_, kInvalidFiltersNotice);
    return finish();
  }
  const auto profile = this->profile();
  if (!profile) {
    changes_.assign(loading_, false);
    return finish();
  }
  std::string why;
  const auto authorization = bearer(profile.get(), &why);
  if (!authorization) {
    // Without a usable credential nothing is sent; the notice says what the user must do, where
    // the page would otherwise wait for an answer that never comes.
    changes_.assign(loading_, false);
    changes_.assign(notice_, why);
    return finish();
  }
  // The generation is bumped before the snapshot, so any answer from an earlier read is ignored.
  ++generation_;
  const auto taken = snapshot();
  if (!isGameId(taken.game)) {
    // The generation that was just taken is current, so failPage always shows its notice here.
    failPage(taken.generation);
    return finish();
  }
  // The game id is checked above, so it forms one path segment after kRadarPath, followed by the
  // encoded filter query.
  std::string url = serviceOrigin_->originText() + std::string(kRadarPath) + "/" + taken.game + "?" + filterQuery();
  changes_.assign(loading_, true);
  changes_.assign(notice_, std::string());
  send(std::move(url), *authorization, kMaxPageBytes,
       [this, taken, done = std::move(done)](Answer answer) mutable { answerPage(taken, std::move(answer), done); });
}

void CloudRadarStore::credentialChanged() {
  // A reload is tried only while the notice shows a missing or malformed credential; a refused one
  // waits for the next poll.
  if (credentialNeeded() && inUse() && connected()) reload();
}

// 429 starts the rate-limit back-off, 401 shows the refused-credential notice, and any other
// status except 200 shows the generic failure; each rejection ends loading.
bool CloudRadarStore::statusAccepted(int status) {
  if (status == 200) return true;
  if (status == 429) {
    rateLimited();
  } else {
    changes_.assign(notice_, status == 401 ? kCredentialRefusedNotice : kStatusFailedNotice);
  }
  changes_.assign(loading_, false);
  return false;
}

void CloudRadarStore::failPage(std::uint64_t generation) {
  // A failure from a read that a newer one has replaced changes nothing.
  if (generation != generation_) return;
  auto batch = changes_.batch();
  changes_.assign(notice_, filtersPending_.get() ? kFilterFailedNotice : kKeptLastNotice);
  changes_.assign(loading_, false);
}

void CloudRadarStore::answerPage(const Snapshot& taken, Answer answer, std::function<void()> done) {
  auto batch = changes_.batch();
  const auto finish = [&done] {
    if (done) done();
  };
  // The checks run in order: newer request, transport failure, changed connection or filters,
  // status, decoding and validation, regression, offset range.
  if (taken.generation != generation_) return finish();
  if (!answer.accepted) {
    failPage(taken.generation);
    return finish();
  }
  if (!connected() || !filterUnchanged(taken)) {
    changes_.assign(loading_, false);
    return finish();
  }
  if (!statusAccepted(answer.status)) return finish();
  auto page = decode<CloudRadarPage>(answer.body, kMaxPageBytes);
  // A page must be valid for the game and offset asked and the current time, and must report the
  // same filters that are set now.
  if (!page || !page->valid(taken.game, taken.offset, clock_.nowMs()) ||
      !page->matches(period_.get(), sort_.get(), minimumReturn_.get(), maximumReturn_.get(), minimumVolume_.get())) {
    failPage(taken.generation);
    return finish();
  }
  const CloudRadarPage* shown = page_.get() ? &*page_.get() : nullptr;
  // A page older than the shown one is not taken, and what the user has chosen is dropped.
  if (!page->doesNotRegress(shown)) {
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    changes_.assign(notice_, kRegressedNotice);
    changes_.assign(loading_, false);
    return finish();
  }
  // Example: 250 matching rooms and offset 300 give (250 − 1) / 100 · 100 = 200; zero matches give
  // offset 0. Offset 0 never retries, so the reload cannot repeat itself forever.
  if (taken.offset >= 1 && taken.offset >= page->matched) {
    // The offset lies beyond the rooms that match now: read the last page that has rooms.
    changes_.assign(offset_, page->matched == 0 ? 0 : (page->matched - 1) / 100 * 100);
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    reload(std::move(done));
    return;
  }
  rateLimitCount_ = 0;
  nextAutomaticPollAt_ = 0;
  // The service took the credential: a stream may try it again.
  streamRefusedCredential_.reset();
  // As in streamPage, the anchor is taken before page_ changes, against the page shown until now.
  pageReceivedAtUptime_ = sourceAgeAnchor(*page);
  changes_.assign(page_, std::move(page));
  updateFollowedRoom(*page_.get());
  changes_.assign(selectionReady_, page_.get()->total >= 1 && (!page_.get()->stale || page_.get()->collection));
  changes_.assign(filtersPending_, false);
  if (confirmed_.get() && !roomDataAcceptable(*confirmed_.get())) changes_.assign(confirmed_, std::nullopt);
  changes_.assign(loading_, false);
  finish();
}

// Any filter change resets the offset and the choice and ends the stream; a game change also
// clears the page and the followed room and returns to idle.
void CloudRadarStore::filtersChanged(bool gameChanged) {
  auto batch = changes_.batch();
  stopStream();
  debounce_.cancel();
  reconnectTask_.cancel();
  changes_.assign(offset_, 0);
  changes_.assign(selected_, std::nullopt);
  changes_.assign(confirmed_, std::nullopt);
  changes_.assign(selectionReady_, false);
  ++generation_;
  if (gameChanged) {
    clearFollowedRoom();
    changes_.assign(hasRequestedRooms_, false);
    pageReceivedAtUptime_.reset();
    changes_.assign(page_, std::nullopt);
    changes_.assign(filtersPending_, false);
    changes_.assign(notice_, std::string());
    changes_.assign(loading_, false);
    return;
  }
  if (!hasRequestedRooms_.get()) {
    changes_.assign(loading_, false);
    return;
  }
  // The read runs kFilterDebounceMs after the last change, so quick edits send one request;
  // loading is already on in the meantime.
  changes_.assign(filtersPending_, true);
  if (deferForNetwork() || deferForRateLimit()) return;
  changes_.assign(loading_, true);
  debounce_ = scheduler_.after(kFilterDebounceMs, [this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return;
    reload([this, alive] {
      if (!alive.expired()) startStreamIfPossible();
    });
  });
}

// Moves the offset by whole pages of 100. Example: offset 200 with delta −1 gives 100; delta +1
// with 250 matches gives 300, which is rejected because it is ≥ 250.
void CloudRadarStore::turnPage(std::int64_t delta) {
  auto batch = changes_.batch();
  if (!page_.get() || loading_.get() || filtersPending_.get()) return;
  if (deferForNetwork() || deferForRateLimit()) return;
  std::int64_t step = 0;
  std::int64_t next = 0;
  // Overflow in either step rejects the turn instead of wrapping to a wrong offset.
  if (__builtin_mul_overflow(delta, 100, &step) || __builtin_add_overflow(offset_.get(), step, &next)) return;
  if (next < 0 || next >= page_.get()->matched) return;
  stopStream();
  reconnectTask_.cancel();
  changes_.assign(offset_, next);
  changes_.assign(selected_, std::nullopt);
  changes_.assign(confirmed_, std::nullopt);
  changes_.assign(selectionReady_, false);
  changes_.assign(filtersPending_, true);
  // The read runs on a later scheduler turn, after this batch has notified the new offset.
  scheduler_.post([this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return;
    reload([this, alive] {
      if (!alive.expired()) startStreamIfPossible();
    });
  });
}

// --- manifest ------------------------------------------------------------------------------------

void CloudRadarStore::pollForUpdates(std::function<void()> done) {
  auto batch = changes_.batch();
  const auto finish = [&done] {
    if (done) done();
  };
  if (!hasRequestedRooms_.get() || loading_.get()) return finish();
  if (deferForNetwork() || deferForRateLimit()) return finish();
  const auto profile = this->profile();
  std::string why;
  const auto authorization = bearer(profile.get(), &why);
  const auto& page = page_.get();
  // The manifest can only confirm a page that exists, belongs to the current game and offset and
  // carries a revision; everything else is read again whole.
  if (filtersPending_.get() || !validFilters() || !profile || !authorization || !page || page->game != game_.get() ||
      page->offset != offset_.get() || !page->revision) {
    reload(std::move(done));
    return;
  }
  ++generation_;
  const auto taken = snapshot();
  const auto revision = page->revision;
  changes_.assign(loading_, true);
  changes_.assign(selectionReady_, false);
  changes_.assign(notice_, std::string());
  // The manifest path carries no game or query; the answer is matched to the game by entryFor.
  send(serviceOrigin_->originText() + std::string(kRadarPath), *authorization, kMaxManifestBytes,
       [this, taken, revision, done = std::move(done)](Answer answer) mutable {
         answerManifest(taken, revision, std::move(answer), std::move(done));
       });
}

void CloudRadarStore::failManifest(std::uint64_t generation) {
  if (generation != generation_) return;
  auto batch = changes_.batch();
  changes_.assign(notice_, kKeptLastNotice);
  changes_.assign(loading_, false);
}

// The page is confirmed as current only when the shown page still has the revision this poll began
// with.
void CloudRadarStore::answerManifest(const Snapshot& taken, const std::optional<std::string>& revision, Answer answer,
                                     std::function<void()> done) {
  auto batch = changes_.batch();
  const auto finish = [&done] {
    if (done) done();
  };
  if (taken.generation != generation_) return finish();
  if (!answer.accepted) {
    failManifest(taken.generation);
    return finish();
  }
  if (!connected() || !filterUnchanged(taken) || !page_.get() || !page_.get()->revision ||
      page_.get()->revision != revision) {
    changes_.assign(loading_, false);
    return finish();
  }
  if (!statusAccepted(answer.status)) return finish();
  auto manifest = decode<CloudRadarManifest>(answer.body, kMaxManifestBytes);
  const auto& page = *page_.get();
  // The entry is chosen for the game and the shown page's version as of the current time; with no
  // usable entry the last page is kept with a notice.
  const auto entry = manifest ? manifest->entryFor(taken.game, page.version, clock_.nowMs()) : std::nullopt;
  if (!entry) {
    failManifest(taken.generation);
    return finish();
  }
  // All of revision, capture time, total, offset and staleness must agree for the page to stand
  // without a read.
  const bool current = entry->revision && entry->revision == page.revision && entry->capturedAt == page.capturedAt &&
                       entry->total == page.total && offset_.get() == taken.offset && entry->stale == page.stale;
  if (current) {
    rateLimitCount_ = 0;
    nextAutomaticPollAt_ = 0;
    // A confirmed page becomes selectable again, since the poll turned selection off while it ran.
    changes_.assign(selectionReady_, true);
    changes_.assign(loading_, false);
    return finish();
  }
  // Loading stays on into the reload, which either sends the read or ends loading itself; the
  // callback ends it where the reload returned before either. Turning it off here first would
  // notify of a flicker that the reload undoes at once.
  reload([this, alive = std::weak_ptr<int>(alive_), generation = taken.generation, done = std::move(done)] {
    if (alive.expired()) return;
    if (generation == generation_) changes_.assign(loading_, false);
    if (done) done();
  });
}

// --- followed room -------------------------------------------------------------------------------

const CloudRadarRoom* CloudRadarStore::followedOn(const CloudRadarPage& page) const {
  if (!followedNumber_.get()) return nullptr;
  for (const auto& room : page.rooms) {
    // A room whose number has no canonical form gives nullopt and so never matches the followed
    // number.
    if (canonicalNumber(room.number) == followedNumber_.get()) return &room;
  }
  return nullptr;
}

// Follows a room only while rooms have been requested and the given game is the current one;
// anything else stops following.
void CloudRadarStore::followCurrentRoom(const std::optional<std::string>& number,
                                        const std::optional<std::string>& game) {
  auto batch = changes_.batch();
  const auto canonical = number ? canonicalNumber(*number) : std::nullopt;
  if (!hasRequestedRooms_.get() || !game || *game != game_.get() || !canonical) {
    clearFollowedRoom();
    return;
  }
  // Following the room already followed keeps its record and its retry state.
  if (followedGame_ == game_.get() && followedNumber_.get() == canonical) return;
  clearFollowedRoom();
  followedGame_ = game_.get();
  changes_.assign(followedNumber_, canonical);
  // A page with rooms either holds the room, which is adopted now, or a single-room read is
  // posted; without such a page the store waits for one.
  if (page_.get() && page_.get()->total >= 1) {
    if (adoptFollowedRoom(*page_.get())) return;
    scheduler_.post([this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired()) refreshFollowedRoom();
    });
    return;
  }
  changes_.assign(followedNotice_, kFollowedWaitingNotice);
}

bool CloudRadarStore::adoptFollowedRoom(const CloudRadarPage& page) {
  // Adopts the room from a page of the followed game when it is listed and does not conflict with
  // the record held; the retry state is reset.
  if (!followedGame_ || *followedGame_ != page.game || !followedNumber_.get()) return false;
  const auto* room = followedOn(page);
  if (!room || followedConflict(*room)) return false;
  followedReceivedAtUptime_ = followedAnchor(page);
  auto record = *room;
  followedPage_ = page;
  changes_.assign(followedRoom_, std::move(record));
  changes_.assign(followedNotice_, std::string());
  followedAttemptedRevision_ = page.revision;
  followedRetryAt_.reset();
  followedFailures_ = 0;
  return true;
}

// A record checked earlier than the one held conflicts; one with the same check time conflicts
// unless it is equal in full.
bool CloudRadarStore::followedConflict(const CloudRadarRoom& room) const {
  const auto& held = followedRoom_.get();
  if (!held) return false;
  if (room.checkedAt != held->checkedAt) return room.checkedAt < held->checkedAt;
  // The same check time must mean the same record; a different one claiming it is not believed.
  return !(room == *held);
}

// Like sourceAgeAnchor, but measured against the followed room's own page, and never later than
// the anchor that the shown page's timeline gives.
double CloudRadarStore::followedAnchor(const CloudRadarPage& page) const {
  const double now = uptime();
  const double base = sourceAgeAnchor(page);
  if (!followedPage_ || followedPage_->game != page.game || !followedReceivedAtUptime_) return base;
  const double off = std::max(now - *followedReceivedAtUptime_, 0.0) * 1'000 +
                     (static_cast<double>(followedPage_->serverTime) - static_cast<double>(page.serverTime));
  if (off < 0) return std::min(now, base);
  return std::min(now - std::min(off / 1'000, kMaxAnchorShiftSeconds), base);
}

void CloudRadarStore::updateFollowedRoom(const CloudRadarPage& page) {
  auto batch = changes_.batch();
  if (!followedGame_ || *followedGame_ != page.game || !followedNumber_.get()) return;
  // A page captured before the followed page is ignored, so the record never moves back in time.
  if (followedPage_ && followedPage_->capturedAt && page.capturedAt && *page.capturedAt < *followedPage_->capturedAt) {
    return;
  }
  if (const auto* listed = followedOn(page); listed && followedConflict(*listed)) {
    changes_.assign(followedNotice_, kFollowedConflictNotice);
    return;
  }
  if (adoptFollowedRoom(page)) return;

  const bool due = !followedRetryAt_ || *followedRetryAt_ <= uptime();
  const auto refreshLater = [this] {
    scheduler_.post([this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired()) refreshFollowedRoom();
    });
  };
  // older flags that the followed page may be behind this one: captured before its first check, or
  // not comparable by total while this page lists rooms.
  bool older = page.firstCheckedAt && followedPage_ && followedPage_->capturedAt &&
               *followedPage_->capturedAt < *page.firstCheckedAt;
  bool toLastStep = false;
  if (!followedPage_ || followedPage_->total == 0 || followedPage_->total != page.total) {
    if (page.total >= 1) {
      older = true;
    } else {
      // A page without rooms skips the first-read branch and only the second refresh check below
      // can apply.
      toLastStep = true;
    }
  }
  // With no record yet, a single-room read is asked once per page revision, and only when no read
  // runs and the retry is due.
  if (!toLastStep && !followedRoom_.get() && older) {
    if (!followedLoading_.get() && page.revision != followedAttemptedRevision_ && due) refreshLater();
    return;
  }
  // With a record, a read is asked when this page's oldest check is newer than the record's check
  // and this page was captured after the followed page.
  if (!followedLoading_.get() && due && followedRoom_.get() && followedPage_ && page.firstCheckedAt &&
      *page.firstCheckedAt > followedRoom_.get()->checkedAt && followedPage_->capturedAt && page.capturedAt &&
      *page.capturedAt > *followedPage_->capturedAt) {
    refreshLater();
  }
}

void CloudRadarStore::scheduleFollowedRetry() {
  followedFailures_ = std::min<std::int64_t>(followedFailures_ + 1, 4);
  followedRetryAt_ = uptime() + backoffSeconds(followedFailures_, 60, 300);
}

void CloudRadarStore::failFollowedRoom() {
  scheduleFollowedRetry();
  changes_.assign(followedNotice_, followedRoom_.get() ? kFollowedKeptNotice : kFollowedUnreadableNotice);
}

// Reads one room by itself through the page endpoint; loss of network or a rate limit defers it by
// setting followedRetryAt_ instead of sending.
void CloudRadarStore::refreshFollowedRoom(std::function<void()> done) {
  auto batch = changes_.batch();
  const auto finish = [&done] {
    if (done) done();
  };
  if (followedLoading_.get() || !hasRequestedRooms_.get()) return finish();
  if (!followedGame_ || *followedGame_ != game_.get() || !followedNumber_.get()) return finish();
  const auto profile = this->profile();
  if (!profile) {
    clearFollowedRoom();
    return finish();
  }
  std::string why;
  const auto authorization = bearer(profile.get(), &why);
  if (!authorization) {
    changes_.assign(followedNotice_, why);
    return finish();
  }
  if (networkReachable_ == false) {
    followedRetryAt_ = uptime();
    changes_.assign(followedNotice_, kNetworkLostFollowedNotice);
    return finish();
  }
  if (uptime() < nextAutomaticPollAt_) {
    // The retry is set to the time the back-off ends, so the room is read no earlier than the page
    // list.
    followedRetryAt_ = nextAutomaticPollAt_;
    changes_.assign(followedNotice_, kRateLimitedNotice);
    return finish();
  }
  if (!isGameId(*followedGame_)) return finish();
  const auto generation = followedGeneration_;
  const auto number = *followedNumber_.get();
  // Example: number "123" adds "?period=rolling30&sort=fresh&offset=0&room=123"; the fixed period
  // and sort are what answerFollowedRoom later requires.
  std::string url = serviceOrigin_->originText() + std::string(kRadarPath) + "/" + *followedGame_ +
                    "?period=rolling30&sort=fresh&offset=0&room=" + encodeQueryValue(number);
  changes_.assign(followedLoading_, true);
  changes_.assign(followedNotice_, std::string());
  followedRetryAt_.reset();
  // The attempted revision lets updateFollowedRoom avoid asking again for the same page revision.
  followedAttemptedRevision_ = page_.get() ? page_.get()->revision : std::nullopt;
  send(std::move(url), *authorization, kMaxManifestBytes,
       [this, generation, profile = std::weak_ptr<JixProfileSession>(profile), account = profile->gameAccount(), number,
        done = std::move(done)](Answer answer) {
         answerFollowedRoom(generation, profile.lock(), account, number, std::move(answer));
         if (done) done();
       });
}

void CloudRadarStore::answerFollowedRoom(std::uint64_t generation, const std::shared_ptr<JixProfileSession>& profile,
                                         const std::string& account, const std::string& number, Answer answer) {
  // An answer from before the last clearFollowedRoom is dropped.
  if (generation != followedGeneration_) return;
  auto batch = changes_.batch();
  if (!answer.accepted) {
    failFollowedRoom();
    changes_.assign(followedLoading_, false);
    return;
  }
  if (followedGame_ != game_.get() || followedNumber_.get() != number) {
    changes_.assign(followedLoading_, false);
    return;
  }
  // A different profile or account means the room was read for another user; following stops
  // entirely.
  if (!profile || this->profile() != profile || profile->gameAccount() != account) {
    clearFollowedRoom();
    return;
  }
  if (answer.status == 429) {
    rateLimited();
    changes_.assign(selectionReady_, false);
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    scheduleFollowedRetry();
    changes_.assign(followedNotice_, kRateLimitedNotice);
  } else if (answer.status == 401) {
    stopStream();
    changes_.assign(selectionReady_, false);
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    changes_.assign(notice_, kCredentialRefusedNotice);
    changes_.assign(followedRoom_, std::nullopt);
    followedPage_.reset();
    followedReceivedAtUptime_.reset();
    scheduleFollowedRetry();
    changes_.assign(followedNotice_, kCredentialRefusedNotice);
  } else if (answer.status == 200) {
    auto page = decode<CloudRadarPage>(answer.body, kMaxManifestBytes);
    const auto accepted = [&] {
      // A single-room page must be valid for the followed game at offset 0 and the current time,
      // use the fixed filters, match at most one room, and list only the followed number.
      if (!page || !page->valid(*followedGame_, 0, clock_.nowMs())) return false;
      if (!page->matches("rolling30", "fresh", "", "", "") || page->matched > 1) return false;
      for (const auto& room : page->rooms) {
        if (canonicalNumber(room.number) != number) return false;
      }
      // An empty answer with the same revision as the page that held the room contradicts that
      // page and is not believed.
      if (page->matched == 0 && followedRoom_.get() && followedPage_ && page->revision == followedPage_->revision) {
        return false;
      }
      // The answer must not be older than either the shown page or the followed page.
      if (!page->doesNotRegress(page_.get() ? &*page_.get() : nullptr)) return false;
      if (!page->doesNotRegress(followedPage_ ? &*followedPage_ : nullptr)) return false;
      return page->rooms.empty() || !followedConflict(page->rooms.front());
    }();
    if (!accepted) {
      failFollowedRoom();
    } else if (!adoptFollowedRoom(*page)) {
      changes_.assign(followedRoom_, std::nullopt);
      followedReceivedAtUptime_ = followedAnchor(*page);
      followedAttemptedRevision_ = page->revision;
      changes_.assign(followedNotice_, page->total >= 1 ? kFollowedMissingNotice : kFollowedWaitingNotice);
      followedPage_ = std::move(page);
      followedRetryAt_.reset();
      followedFailures_ = 0;
    }
  } else {
    failFollowedRoom();
  }
  changes_.assign(followedLoading_, false);
}

// A retry runs only when it is due, no page read or followed read is running, no notice is shown,
// and a page with rooms exists.
void CloudRadarStore::retryFollowedRoomIfDue(std::function<void()> done) {
  const bool due = inUse() && !loading_.get() && notice_.get().empty() && page_.get() && page_.get()->total >= 1 &&
                   followedRetryAt_ && *followedRetryAt_ <= uptime() && !followedLoading_.get();
  if (!due) {
    if (done) done();
    return;
  }
  refreshFollowedRoom(std::move(done));
}

std::optional<CloudRadarRecency> CloudRadarStore::followedRecency() const {
  if (!followedPage_ || !followedRoom_.get() || !followedReceivedAtUptime_) return std::nullopt;
  return CloudRadarRecency::make(followedPage_->serverTime, followedRoom_.get()->checkedAt,
                                 uptime() - *followedReceivedAtUptime_);
}

// Follows isStale, but with the followed page and its own anchor.
bool CloudRadarStore::followedStale() const {
  if (!followedPage_ || !followedPage_->firstCheckedAt || !followedReceivedAtUptime_ || followedPage_->stale) {
    return true;
  }
  const double age = static_cast<double>(followedPage_->serverTime) -
                     static_cast<double>(*followedPage_->firstCheckedAt) +
                     std::max(uptime() - *followedReceivedAtUptime_, 0.0) * 1'000;
  return age >= static_cast<double>(CloudRadarFormat::kFreshnessMs);
}

// --- switch candidate ----------------------------------------------------------------------------

void CloudRadarStore::choose(const std::string& number) {
  // A room can be chosen only when selection is allowed and its data is acceptable; choosing
  // removes any earlier confirmation.
  if (!canSelectRooms() || !roomDataAcceptable(number)) return;
  auto batch = changes_.batch();
  changes_.assign(selected_, number);
  changes_.assign(confirmed_, std::nullopt);
}

// Chooses the room again and returns the page revision it was chosen against, or nothing when the
// game, the page or the room no longer permit it.
std::optional<std::string> CloudRadarStore::recheckCandidate(const std::string& number, std::string_view game) {
  if (game_.get() != game || !page_.get() || page_.get()->game != game) return std::nullopt;
  if (!canSelectRooms() || !roomDataAcceptable(number) || !page_.get()->revision) return std::nullopt;
  choose(number);
  if (selected_.get() != number) return std::nullopt;
  return page_.get()->revision;
}

// The selection is always cleared; it becomes confirmed only while the room is still acceptable.
void CloudRadarStore::confirm() {
  auto batch = changes_.batch();
  if (selected_.get() && canSelectRooms() && roomDataAcceptable(*selected_.get()))
    changes_.assign(confirmed_, selected_.get());
  changes_.assign(selected_, std::nullopt);
}

void CloudRadarStore::cancel() { changes_.assign(selected_, std::nullopt); }

// The game, the shown page's revision and the selected number must all match before confirming;
// the approval records them with the page version and the current time.
std::optional<JixRoomSwitchApproval> CloudRadarStore::approve(const std::string& number, std::string_view game,
                                                              std::string_view revision) {
  if (game_.get() != game || !page_.get() || page_.get()->game != game) return std::nullopt;
  if (page_.get()->revision != revision || selected_.get() != number) return std::nullopt;
  confirm();
  if (confirmed_.get() != number) return std::nullopt;
  // The random UUID in lower case without its four hyphens gives a 32-character hex id.
  auto id = platform::Uuid::random().lowercase();
  std::erase(id, '-');
  return JixRoomSwitchApproval{std::move(id), game_.get(),           page_.get()->version,
                               number,        std::string(revision), clock_.nowMs()};
}

// Everything is checked again at use time: the approval itself, selection, game, page version and
// revision, and that the number is still the confirmed one.
bool CloudRadarStore::permits(const JixRoomSwitchApproval& approval) const {
  if (!approval.valid()) return false;
  if (!canSelectRooms() || !roomDataAcceptable(approval.number)) return false;
  if (game_.get() != approval.game) return false;
  if (!page_.get() || page_.get()->game != approval.game || page_.get()->version != approval.version) return false;
  if (page_.get()->revision != approval.revision) return false;
  return confirmed_.get() == approval.number;
}

}  // namespace jix::radar
