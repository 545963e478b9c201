// The followed room of the cloud radar store: the room the game shows, taken from the shown page or
// read alone, with its own retry back-off.

#include <algorithm>

#include "radar/store/cloud_radar_store.hpp"
#include "radar/store/cloud_radar_store_detail.hpp"

namespace jix::radar {

namespace {

constexpr std::string_view kFollowedWaitingNotice = "等待雲端房間資料。";
constexpr std::string_view kFollowedMissingNotice = "雲端資料中沒有這台機台。";
constexpr std::string_view kFollowedConflictNotice = "目前機台資料不一致，請重新讀取。";
constexpr std::string_view kFollowedUnreadableNotice = "目前機台暫時無法讀取，稍後自動重試。";
constexpr std::string_view kFollowedKeptNotice = "更新失敗，保留上次資料，稍後自動重試。";

// Followed numbers are compared only in this canonical form, so two spellings of the same room
// never count as two rooms.
std::optional<std::string> canonicalNumber(std::string_view number) {
  return JixRoomSwitchApproval::canonicalNumber(number);
}

}  // namespace

// Raising followedGeneration_ makes answerFollowedRoom drop any answer still in flight for the
// room that was followed before. The back-off is reset, so the next room starts with no failures.
void CloudRadarStore::clearFollowedRoom() {
  auto batch = changes_.batch();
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

// Returns the first listed room whose canonical number equals the followed one. A listed number
// that has no canonical form never matches.
const CloudRadarRoom* CloudRadarStore::followedOn(const CloudRadarPage& page) const {
  if (!followedNumber_.get()) return nullptr;
  for (const auto& room : page.rooms) {
    if (canonicalNumber(room.number) == followedNumber_.get()) return &room;
  }
  return nullptr;
}

// The followed room is cleared when no rooms have been requested yet, when the game differs from
// the store's game, or when the number has no canonical form.
void CloudRadarStore::followCurrentRoom(const std::optional<std::string>& number,
                                        const std::optional<std::string>& game) {
  auto batch = changes_.batch();
  const auto canonical = number ? canonicalNumber(*number) : std::nullopt;
  if (!hasRequestedRooms_.get() || !game || *game != game_.get() || !canonical) {
    clearFollowedRoom();
    return;
  }
  // The same game and number keep the held room, its back-off and its notice untouched.
  if (followedGame_ == game_.get() && followedNumber_.get() == canonical) return;
  clearFollowedRoom();
  followedGame_ = game_.get();
  changes_.assign(followedNumber_, canonical);
  if (page_.get() && page_.get()->total >= 1) {
    if (adoptFollowedRoom(*page_.get())) return;
    // The read alone is posted, not called here, so it starts after this batch has closed.
    scheduler_.post([this, alive = std::weak_ptr<int>(alive_)] {
      if (!alive.expired()) refreshFollowedRoom();
    });
    return;
  }
  changes_.assign(followedNotice_, kFollowedWaitingNotice);
}

// Adopts only a room of the followed game that `page` lists and that does not conflict with the
// held record. The receipt anchor is computed before followedPage_ is replaced, because
// followedAnchor reads the previous page.
bool CloudRadarStore::adoptFollowedRoom(const CloudRadarPage& page) {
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

// A newer check time always wins and an older one is refused. For example, with 1000 held, a room
// checked at 900 conflicts and one checked at 1100 does not.
bool CloudRadarStore::followedConflict(const CloudRadarRoom& room) const {
  const auto& held = followedRoom_.get();
  if (!held) return false;
  if (room.checkedAt != held->checkedAt) return room.checkedAt < held->checkedAt;
  // The same check time must mean the same record; a different one claiming it is not believed.
  return !(room == *held);
}

// Starts from sourceAgeAnchor and, when a page of the same game is held, moves the anchor by how
// far the service clock fell behind local elapsed time. Example: received 10 s ago, old serverTime
// 50,000 and new 58,000 give off = 10,000 − 8,000 = 2,000 ms, so the anchor is now − 2 s, never
// later than base.
double CloudRadarStore::followedAnchor(const CloudRadarPage& page) const {
  const double now = uptime();
  const double base = sourceAgeAnchor(page);
  if (!followedPage_ || followedPage_->game != page.game || !followedReceivedAtUptime_) return base;
  const double off = std::max(now - *followedReceivedAtUptime_, 0.0) * 1'000 +
                     (static_cast<double>(followedPage_->serverTime) - static_cast<double>(page.serverTime));
  // A negative offset means the service clock ran ahead of the local one; then no shift is made.
  if (off < 0) return std::min(now, base);
  return std::min(now - std::min(off / 1'000, store_detail::kMaxAnchorShiftSeconds), base);
}

// Takes a page seen elsewhere, such as the shown page. When that page cannot supply the followed
// room, this decides whether to read the room alone.
void CloudRadarStore::updateFollowedRoom(const CloudRadarPage& page) {
  auto batch = changes_.batch();
  if (!followedGame_ || *followedGame_ != page.game || !followedNumber_.get()) return;
  // A page captured before the held one is ignored, so a late answer cannot replace newer data.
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
  // When no page is held, or the total is zero or changed, any non-empty page forces this flag. An
  // empty page skips straight to the last check below.
  bool older = page.firstCheckedAt && followedPage_ && followedPage_->capturedAt &&
               *followedPage_->capturedAt < *page.firstCheckedAt;
  bool toLastStep = false;
  if (!followedPage_ || followedPage_->total == 0 || followedPage_->total != page.total) {
    if (page.total >= 1) {
      older = true;
    } else {
      toLastStep = true;
    }
  }
  if (!toLastStep && !followedRoom_.get() && older) {
    // Comparing with followedAttemptedRevision_ limits the lone read to one per revision while no
    // room is held.
    if (!followedLoading_.get() && page.revision != followedAttemptedRevision_ && due) refreshLater();
    return;
  }
  // While a room is held, a read alone is made only when this later-captured page has data checked
  // after the held room.
  if (!followedLoading_.get() && due && followedRoom_.get() && followedPage_ && page.firstCheckedAt &&
      *page.firstCheckedAt > followedRoom_.get()->checkedAt && followedPage_->capturedAt && page.capturedAt &&
      *page.capturedAt > *followedPage_->capturedAt) {
    refreshLater();
  }
}

void CloudRadarStore::scheduleFollowedRetry() {
  // The failure count stops at 4, so the waits run 60, 120, 240 and then 300 s (60·2^(n−1), capped
  // at 300).
  followedFailures_ = std::min<std::int64_t>(followedFailures_ + 1, 4);
  followedRetryAt_ = uptime() + store_detail::backoffSeconds(followedFailures_, 60, 300);
}

void CloudRadarStore::failFollowedRoom() {
  scheduleFollowedRetry();
  changes_.assign(followedNotice_, followedRoom_.get() ? kFollowedKeptNotice : kFollowedUnreadableNotice);
}

// `finish` runs `done` on every early return. Otherwise `done` moves into the request's callback
// and runs after the answer.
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
    // Setting the retry time to now lets retryFollowedRoomIfDue try again at its next call once
    // the network is back.
    followedRetryAt_ = uptime();
    changes_.assign(followedNotice_, store_detail::kNetworkLostFollowedNotice);
    return finish();
  }
  if (uptime() < nextAutomaticPollAt_) {
    followedRetryAt_ = nextAutomaticPollAt_;
    changes_.assign(followedNotice_, kRateLimitedNotice);
    return finish();
  }
  // The game id goes into the path, so any id outside the allowed pattern sends nothing.
  if (!store_detail::isGameId(*followedGame_)) return finish();
  const auto generation = followedGeneration_;
  const auto number = *followedNumber_.get();
  // The query uses the fixed unfiltered period, sort and offset 0, so the user's filter cannot
  // hide the followed room.
  std::string url = serviceOrigin_->originText() + std::string(store_detail::kRadarPath) + "/" + *followedGame_ +
                    "?period=rolling30&sort=fresh&offset=0&room=" + store_detail::encodeQueryValue(number);
  changes_.assign(followedLoading_, true);
  changes_.assign(followedNotice_, std::string());
  followedRetryAt_.reset();
  // Records the shown page's revision, so that updateFollowedRoom does not start a second read for
  // the same revision.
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
  // An answer sent before the last clearFollowedRoom is dropped without touching any state.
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
  // If the profile or its game account changed while the request ran, the answer describes someone
  // else's game, so everything is cleared.
  if (!profile || this->profile() != profile || profile->gameAccount() != account) {
    clearFollowedRoom();
    return;
  }
  // A rate limit here also pauses the shared poll and withdraws any switch selection.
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
    auto page = store_detail::decode<CloudRadarPage>(answer.body, kMaxManifestBytes);
    const auto accepted = [&] {
      // Acceptance needs all of these: a valid unfiltered page at offset 0 with at most one match,
      // every listed room being the followed number, no regression against the shown or the held
      // page, and no conflict with the held record.
      if (!page || !page->valid(*followedGame_, 0, clock_.nowMs())) return false;
      if (!page->matches("rolling30", "fresh", "", "", "") || page->matched > 1) return false;
      for (const auto& room : page->rooms) {
        if (canonicalNumber(room.number) != number) return false;
      }
      // An empty answer at the held page's revision is refused, so a repeat of the same data
      // cannot drop a room that is held.
      if (page->matched == 0 && followedRoom_.get() && followedPage_ && page->revision == followedPage_->revision) {
        return false;
      }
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

void CloudRadarStore::retryFollowedRoomIfDue(std::function<void()> done) {
  // A retry happens only when the retry time has passed and the radar is in use, with a shown page
  // that has rooms, no standing notice and no read running. `done` always runs.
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
  // The age passed on is the uptime seconds elapsed since the anchor of receipt.
  return CloudRadarRecency::make(followedPage_->serverTime, followedRoom_.get()->checkedAt,
                                 uptime() - *followedReceivedAtUptime_);
}

bool CloudRadarStore::followedStale() const {
  if (!followedPage_ || !followedPage_->firstCheckedAt || !followedReceivedAtUptime_ || followedPage_->stale) {
    return true;
  }
  // Age in milliseconds is the page's serverTime minus firstCheckedAt, plus the local time since
  // receipt. Example: 100,000 − 40,000 + 30 s · 1,000 = 90,000 ms, which is then compared with the
  // freshness limit.
  const double age = static_cast<double>(followedPage_->serverTime) -
                     static_cast<double>(*followedPage_->firstCheckedAt) +
                     std::max(uptime() - *followedReceivedAtUptime_, 0.0) * 1'000;
  return age >= static_cast<double>(CloudRadarFormat::kFreshnessMs);
}

}  // namespace jix::radar
