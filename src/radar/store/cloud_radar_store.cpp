// The cloud radar store's life, its derivations, the poll loop, the network watch, the filter and
// the switch candidate. Page and manifest reads continue in cloud_radar_store_requests.cpp, the
// event stream in cloud_radar_store_stream.cpp, the followed room in cloud_radar_store_followed.cpp.

#include "radar/store/cloud_radar_store.hpp"

#include <algorithm>
#include <cassert>

#include "platform/uuid.hpp"
#include "radar/store/cloud_radar_store_detail.hpp"

namespace jix::radar {

namespace {

// Clamps of the stream timings, in nanoseconds.
constexpr std::uint64_t kMinRenewal = 100'000'000, kMaxRenewal = 270'000'000'000;
constexpr std::uint64_t kMinRetryBase = 100'000'000, kMaxRetryBase = 30'000'000'000;

// The service origin as configured, or nothing when it is not a bare https origin on the default
// port: a user name, a path, a query or a fragment would change where the credential goes.
std::optional<platform::Url> serviceOriginOf(std::string_view text) {
  // A text that does not parse, is not https, or names a port other than the default gives
  // nothing, which leaves serviceOrigin_ empty.
  auto url = platform::Url::parse(text);
  if (!url || !platform::isPlainHttps(*url, platform::HttpsPorts::defaultOnly)) return std::nullopt;
  if (url->host.empty() || url->path != "/" || url->query || url->fragment) return std::nullopt;
  return url;
}

}  // namespace

// serviceOrigin_ reads settings_ after the move. This relies on members being initialised in
// declaration order, so settings_ must stay declared ahead of serviceOrigin_.
CloudRadarStore::CloudRadarStore(platform::Clock& clock, platform::Scheduler& scheduler, platform::HttpClient& network,
                                 CloudRadarStoreSettings settings, RadarNetworkMonitor* monitor)
    : clock_(clock),
      scheduler_(scheduler),
      network_(network),
      settings_(std::move(settings)),
      serviceOrigin_(serviceOriginOf(settings_.serviceOrigin)),
      monitor_(monitor) {
  // Out-of-range timings are clamped rather than rejected. A renewal of 0 becomes 100 ms, and one
  // of ten minutes becomes 270 s.
  settings_.streamRenewalNanoseconds = std::clamp(settings_.streamRenewalNanoseconds, kMinRenewal, kMaxRenewal);
  settings_.streamRetryBaseNanoseconds = std::clamp(settings_.streamRetryBaseNanoseconds, kMinRetryBase, kMaxRetryBase);
}

// Callbacks already handed to the scheduler guard themselves with a weak reference to alive_,
// which expires with the store. Only the monitor, the stream and the tracked requests need
// explicit stopping here.
CloudRadarStore::~CloudRadarStore() {
  if (monitor_) monitor_->stop();
  if (streamTask_) streamTask_->cancel();
  for (const auto id : requests_) network_.cancel(id);
}

// --- derivations ---------------------------------------------------------------------------------

const std::map<std::string, std::string>& CloudRadarStore::titles() {
  // The table is built once, on first use. A game id with no entry falls back to the generic title
  // in title().
  static const std::map<std::string, std::string> table{{"egyptian-mythology", "戰神賽特"},
                                                        {"golden-seth", "戰神賽特2 覺醒之力"}};
  return table;
}

std::string CloudRadarStore::title() const {
  const auto found = titles().find(game_.get());
  return found == titles().end() ? "賽特選房" : found->second;
}

// Monotonic uptime in seconds. Receipt times, back-off deadlines and reconnect spacing in this
// file all use it rather than the wall clock.
double CloudRadarStore::uptime() const { return static_cast<double>(clock_.uptimeNs()) / 1e9; }

// A page is stale when it is absent, flagged stale by the service, or missing its oldest check or
// receipt time. It is also stale when its oldest check has aged past kFreshnessMs, counted as the
// service-side age at receipt plus the local time since. Example: serverTime − firstCheckedAt =
// 7,000,000 ms, plus 200 s since receipt, gives 7,200,000 ms, which is stale.
bool CloudRadarStore::isStale() const {
  const auto& page = page_.get();
  if (!page || !page->firstCheckedAt || !pageReceivedAtUptime_) return true;
  if (page->stale) return true;
  const double elapsedMs = std::max(uptime() - *pageReceivedAtUptime_, 0.0) * 1'000;
  const double age = static_cast<double>(page->serverTime) - static_cast<double>(*page->firstCheckedAt) + elapsedMs;
  return age >= static_cast<double>(CloudRadarFormat::kFreshnessMs);
}

// Only a refresh or first scan under way (updating) can be delayed; a finished capture never is.
// Delayed means the capture time or last scan report is more than 180 s old by the service clock
// carried forward locally.
bool CloudRadarStore::progressDelayed() const {
  const auto& page = page_.get();
  if (!page || !pageReceivedAtUptime_) return false;
  const auto progress = CloudRadarScanProgress::of(*page);
  if (!progress || !progress->updating) return false;
  const double elapsedMs = std::max(uptime() - *pageReceivedAtUptime_, 0.0) * 1'000;
  return static_cast<double>(page->serverTime) - static_cast<double>(progress->capturedAt) + elapsedMs > 180'000;
}

// The same delay test, limited to pages that carry an initialScan.
bool CloudRadarStore::initialScanDelayed() const {
  return page_.get() && page_.get()->initialScan && progressDelayed();
}

// Only check times inside the page's own firstCheckedAt to lastCheckedAt range get an age. Any
// other time yields nothing, as does a page missing either bound.
std::optional<CloudRadarRecency> CloudRadarStore::recency(std::int64_t checkedAt) const {
  const auto& page = page_.get();
  if (!page || !pageReceivedAtUptime_ || !page->firstCheckedAt || !page->lastCheckedAt) return std::nullopt;
  if (checkedAt < *page->firstCheckedAt || checkedAt > *page->lastCheckedAt) return std::nullopt;
  return CloudRadarRecency::make(page->serverTime, checkedAt, uptime() - *pageReceivedAtUptime_);
}

// The tests run in priority order. No request yet means idle, and any notice means unavailable,
// even over loading. While loading, a page with rooms is updating and anything else is connecting.
// A page with total 0 is waiting. A stale page is updating while some room stays selectable,
// otherwise expired.
CloudRadarDisplayState CloudRadarStore::displayState() const {
  using enum CloudRadarDisplayState;
  if (!hasRequestedRooms_.get()) return idle;
  if (!notice_.get().empty()) return unavailable;
  if (loading_.get()) return page_.get() && page_.get()->total != 0 ? updating : connecting;
  if (!page_.get()) return connecting;
  if (page_.get()->total == 0) return waiting;
  if (isStale()) return canSelectRooms() ? updating : expired;
  return selectionReady_.get() ? ready : checking;
}

std::string CloudRadarStore::statusText() const {
  switch (displayState()) {
    case CloudRadarDisplayState::idle: return "按下讀取，開始找房";
    case CloudRadarDisplayState::connecting: return "正在連接雲端雷達";
    case CloudRadarDisplayState::updating:
      // updating covers two cases: a stale page with still-selectable rooms and no load running,
      // or a load under way.
      return isStale() && !loading_.get() ? "部分房間已更新，可先選擇" : "正在更新，可先查看";
    case CloudRadarDisplayState::unavailable:
      if (credentialNeeded()) return std::string(kCredentialNeededStatus);
      return page_.get() ? "暫時無法更新" : "暫時無法連線";
    case CloudRadarDisplayState::expired: return "資料已過期，等待更新";
    // displayState returns waiting only after confirming a page exists, so page_ is dereferenced
    // here without a check.
    case CloudRadarDisplayState::waiting:
      if (!page_.get()->initialScan) return "等待採集資料";
      return initialScanDelayed() ? "暫無新進度，等待恢復" : "正在建立房間資料";
    case CloudRadarDisplayState::checking: return "房間資料核對中";
    case CloudRadarDisplayState::ready:
      if (progressDelayed()) return "暫無新進度，可先查看";
      return streamConnected_.get() ? "已連線・自動更新" : "已讀取雲端資料";
  }
  // Reached only for a value outside the enum's named cases.
  return {};
}

bool CloudRadarStore::credentialNeeded() const {
  return notice_.get() == kCredentialMissingNotice || notice_.get() == kCredentialMalformedNotice;
}

// Selection needs all of these: a connection, a verified selection, no load or filter change
// pending, no notice, and valid filters. A fresh page then allows selection outright, while a
// stale one needs at least one room that passes roomDataAcceptable.
bool CloudRadarStore::canSelectRooms() const {
  if (!connected() || !selectionReady_.get() || loading_.get() || filtersPending_.get() || !notice_.get().empty() ||
      !validFilters()) {
    return false;
  }
  if (!isStale()) return true;
  return std::ranges::any_of(page_.get()->rooms,
                             [&](const CloudRadarRoom& room) { return roomDataAcceptable(room.number); });
}

bool CloudRadarStore::roomReadComplete() const {
  return hasRequestedRooms_.get() && !loading_.get() && notice_.get().empty() && selectionReady_.get() && !isStale() &&
         page_.get() && page_.get()->total > 0;
}

// An empty text reads as 0 through filterNumber's default. So minimum and maximum are compared
// only when a maximum was typed. Example: minimum "96" with an empty maximum passes, while "97"
// against "96" fails.
bool CloudRadarStore::validFilters() const {
  const auto minimum = CloudRadarFormat::filterNumber(minimumReturn_.get(), 0);
  const auto maximum = CloudRadarFormat::filterNumber(maximumReturn_.get(), 0);
  const auto volume = CloudRadarFormat::filterNumber(minimumVolume_.get(), 0);
  if (!minimum || !maximum || !volume) return false;
  return maximumReturn_.get().empty() || *minimum <= *maximum;
}

// On a fresh page, any room on the page is usable. On a stale page, a room stays usable only while
// a refresh is running, it was checked at or after that refresh started, and its figure is under
// kAttentionSeconds old.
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

// Gives the uptime to record as the receipt time of `next`. For the same game, lag = local time
// since the current page arrived + (current serverTime − next.serverTime). A positive lag moves
// the anchor back by that amount, capped at kMaxAnchorShiftSeconds, so ages do not jump. Example:
// 10 s since receipt, with serverTimes 1,000,000 and 995,000, gives 15,000 ms, so the anchor is
// now − 15.
double CloudRadarStore::sourceAgeAnchor(const CloudRadarPage& next) const {
  const double now = uptime();
  if (!page_.get() || page_.get()->game != next.game || !pageReceivedAtUptime_) return now;
  const double lagMs = std::max(now - *pageReceivedAtUptime_, 0.0) * 1'000 +
                       (static_cast<double>(page_.get()->serverTime) - static_cast<double>(next.serverTime));
  // The negated test also returns now when lagMs is NaN.
  if (!(lagMs > 0)) return now;
  return now - std::min(lagMs / 1'000, store_detail::kMaxAnchorShiftSeconds);
}

bool CloudRadarStore::inUse() const {
  return hasRequestedRooms_.get() && appActive_ && (radarVisible_ || dockRadarVisible_);
}

// --- connection ----------------------------------------------------------------------------------

void CloudRadarStore::connect(const std::shared_ptr<JixProfileSession>& profile) {
  // Connecting the same live profile while already polling does nothing. Otherwise disconnect()
  // clears everything inside this one batch, so observers see a single change.
  assert(scheduler_.isMainThread());
  if (profile && profile_.lock() == profile && polling_) return;
  auto batch = changes_.batch();
  disconnect();
  profile_ = profile;
  if (monitor_) {
    // The token lets a callback from an earlier start be ignored once disconnect or a later
    // connect has bumped monitorToken_.
    const auto token = ++monitorToken_;
    monitor_->start([this, alive = std::weak_ptr<int>(alive_), token](bool reachable) {
      // A monitor replaced or stopped since is not heard any more.
      if (alive.expired() || token != monitorToken_) return;
      networkPathChanged(reachable);
    });
  }
  polling_ = true;
  // Bumping pollLoop_ makes a step still pending from a previous connection stop rescheduling
  // itself.
  ++pollLoop_;
  // The first step runs on a later scheduler turn, not inside connect.
  timer_ = scheduler_.after(0, [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) pollLoopStep();
  });
}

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

// Resets every per-connection value, including the rate-limit count and deadline, so a new
// connection starts without back-off. Bumping monitorToken_ silences the old monitor's callbacks.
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
  rateLimitCount_ = 0;
  nextAutomaticPollAt_ = 0;
}

// Each setter samples inUse() before the change, so wakeOnVisibilityChange can tell a transition
// from a repeat.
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

// Becoming in use while connected posts a poll for the next turn, and staying in use does nothing.
// Leaving use cancels reconnection and stops the stream, but keeps the poll timer, whose steps
// then finish without work.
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

// `done` is handed along on every path, so the poll loop can schedule its next step even when
// nothing is fetched.
void CloudRadarStore::pollWhileAppActive(std::function<void()> done) {
  const auto finish = [&done] {
    if (done) done();
  };
  if (!inUse() || !connected()) return finish();
  {
    auto batch = changes_.batch();
    // The deferral checks run inside a batch that closes before any request or retry begins.
    if (deferForNetwork() || deferForRateLimit()) return finish();
  }
  if (streamConnected_.get()) {
    // The stream keeps the page current; the observers still redraw ages and status texts. No batch
    // is open here, so the mark notifies at once, apart from what the followed room's retry changes.
    changes_.markChanged();
    retryFollowedRoomIfDue(std::move(done));
    return;
  }
  // After a poll, the followed room is retried, then the stream is started if possible. Only after
  // that does `done` run.
  pollForUpdates([this, alive = std::weak_ptr<int>(alive_), done = std::move(done)]() mutable {
    if (alive.expired()) return;
    retryFollowedRoomIfDue([this, alive, done = std::move(done)] {
      if (alive.expired()) return;
      startStreamIfPossible();
      if (done) done();
    });
  });
}

// --- network and back-off ------------------------------------------------------------------------

void CloudRadarStore::networkPathChanged(bool reachable) {
  // Repeated verdicts are ignored. The verdict is stored even before rooms are requested, so later
  // polls and recoveries see it.
  if (networkReachable_ == reachable) return;
  const auto previous = networkReachable_;
  networkReachable_ = reachable;
  if (!hasRequestedRooms_.get()) return;
  auto batch = changes_.batch();
  // Losing the path stops live work and drops the candidate and the confirmation. A followed room
  // without figures is marked due for retry from now.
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
      changes_.assign(followedNotice_, store_detail::kNetworkLostFollowedNotice);
      if (!followedRoom_.get()) followedRetryAt_ = uptime();
    }
    changes_.assign(notice_, kNetworkLostNotice);
    return;
  }
  if (previous != false) return;  // a first verdict of reachable says nothing new
  // While rate-limited, the rate-limit notice stays in place of the network-back notice, and no
  // recovery is scheduled.
  if (deferForRateLimit()) return;
  changes_.assign(notice_,
                  appActive_ && (radarVisible_ || dockRadarVisible_) ? kNetworkBackNotice : kNetworkBackHiddenNotice);
  if (inUse() && connected()) scheduleNetworkRecovery();
}

// Recoveries are spaced about 5 s apart. The first waits 0.5 s. Later ones wait the rest of 5 s
// since the last, never under 0.5 s, or a full 5 s if uptime reads earlier than the last. Example:
// 2 s after the last gives 3 s.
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
                                      // The conditions are checked again when the task fires,
                                      // since visibility, the network or the connection may have
                                      // changed in the meantime.
                                      if (!inUse() || networkReachable_ != true || !connected()) return;
                                      lastReconnectAt_ = uptime();
                                      pollWhileAppActive({});
                                    });
}

// Only a known-unreachable path defers. With no verdict yet, the poll goes ahead.
bool CloudRadarStore::deferForNetwork() {
  if (networkReachable_ != false) return false;
  auto batch = changes_.batch();
  changes_.assign(loading_, false);
  changes_.assign(selectionReady_, false);
  changes_.assign(notice_, kNetworkLostNotice);
  return true;
}

bool CloudRadarStore::deferForRateLimit() {
  // With nextAutomaticPollAt_ at 0, as after disconnect, no poll is deferred.
  if (!(uptime() < nextAutomaticPollAt_)) return false;
  auto batch = changes_.batch();
  changes_.assign(loading_, false);
  changes_.assign(selectionReady_, false);
  changes_.assign(notice_, kRateLimitedNotice);
  return true;
}

void CloudRadarStore::rateLimited() {
  auto batch = changes_.batch();
  // The count stops at 5, so the back-off passed to backoffSeconds, with bounds of 120 and 1,800
  // s, stops growing after the fifth limit.
  rateLimitCount_ = std::min<std::int64_t>(rateLimitCount_ + 1, 5);
  nextAutomaticPollAt_ = uptime() + store_detail::backoffSeconds(rateLimitCount_, 120, 1'800);
  changes_.assign(notice_, kRateLimitedNotice);
}

// --- filter --------------------------------------------------------------------------------------

void CloudRadarStore::setGame(std::string value) { changes_.assign(game_, std::move(value)); }

// The filter setters only record text. Validity is judged later, by validFilters() and
// filterNumber.
void CloudRadarStore::setPeriod(std::string value) { changes_.assign(period_, std::move(value)); }

void CloudRadarStore::setSort(std::string value) { changes_.assign(sort_, std::move(value)); }

void CloudRadarStore::setMinimumReturn(std::string value) { changes_.assign(minimumReturn_, std::move(value)); }

void CloudRadarStore::setMaximumReturn(std::string value) { changes_.assign(maximumReturn_, std::move(value)); }

void CloudRadarStore::setMinimumVolume(std::string value) { changes_.assign(minimumVolume_, std::move(value)); }

// --- switch candidate ----------------------------------------------------------------------------

void CloudRadarStore::choose(const std::string& number) {
  // Choosing replaces any earlier candidate and clears any confirmation, so a confirmed room must
  // be chosen and confirmed again.
  if (!canSelectRooms() || !roomDataAcceptable(number)) return;
  auto batch = changes_.batch();
  changes_.assign(selected_, number);
  changes_.assign(confirmed_, std::nullopt);
}

// Returns the revision the choice was made against. This happens only when store and page both
// concern `game` and the page carries a revision. selected_ is read back, so a choice refused by
// choose() also yields nothing.
std::optional<std::string> CloudRadarStore::recheckCandidate(const std::string& number, std::string_view game) {
  if (game_.get() != game || !page_.get() || page_.get()->game != game) return std::nullopt;
  if (!canSelectRooms() || !roomDataAcceptable(number) || !page_.get()->revision) return std::nullopt;
  choose(number);
  if (selected_.get() != number) return std::nullopt;
  return page_.get()->revision;
}

// The candidate is cleared even when the checks refuse it; confirmed_ then keeps its previous
// value.
void CloudRadarStore::confirm() {
  auto batch = changes_.batch();
  if (selected_.get() && canSelectRooms() && roomDataAcceptable(*selected_.get()))
    changes_.assign(confirmed_, selected_.get());
  changes_.assign(selected_, std::nullopt);
}

void CloudRadarStore::cancel() { changes_.assign(selected_, std::nullopt); }

// An approval is issued only for the chosen number, on the revision the caller saw. Its id is a
// random UUID, lowercased and stripped of hyphens, and it records the page's version and the
// wall-clock time in ms.
std::optional<JixRoomSwitchApproval> CloudRadarStore::approve(const std::string& number, std::string_view game,
                                                              std::string_view revision) {
  if (game_.get() != game || !page_.get() || page_.get()->game != game) return std::nullopt;
  if (page_.get()->revision != revision || selected_.get() != number) return std::nullopt;
  confirm();
  if (confirmed_.get() != number) return std::nullopt;
  auto id = platform::Uuid::random().lowercase();
  std::erase(id, '-');
  return JixRoomSwitchApproval{std::move(id), game_.get(),           page_.get()->version,
                               number,        std::string(revision), clock_.nowMs()};
}

// Each check of approve is repeated against the current state. A new revision, a change of game or
// the loss of selectability therefore withdraws an approval already issued.
bool CloudRadarStore::permits(const JixRoomSwitchApproval& approval) const {
  if (!approval.valid()) return false;
  if (!canSelectRooms() || !roomDataAcceptable(approval.number)) return false;
  if (game_.get() != approval.game) return false;
  if (!page_.get() || page_.get()->game != approval.game || page_.get()->version != approval.version) return false;
  if (page_.get()->revision != approval.revision) return false;
  return confirmed_.get() == approval.number;
}

}  // namespace jix::radar
