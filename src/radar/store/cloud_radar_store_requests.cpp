// The page and manifest reads of the cloud radar store: the requests, their answers, and the filter
// and paging operations that start them.

#include <chrono>

#include "platform/text.hpp"
#include "radar/store/cloud_radar_store.hpp"
#include "radar/store/cloud_radar_store_detail.hpp"

namespace jix::radar {

// --- requests ------------------------------------------------------------------------------------

std::optional<std::string> CloudRadarStore::bearer(const JixProfileSession* profile, std::string* why) const {
  // Checks run in a fixed order, and *why receives the first failing notice, so why must not be
  // null: a missing service origin hides a missing credential.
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

// Captures the generation together with every filter value at send time; answer handlers compare
// against it to drop answers that no longer fit.
CloudRadarStore::Snapshot CloudRadarStore::snapshot() const {
  return Snapshot{generation_, game_.get(),          offset_.get(),        period_.get(),
                  sort_.get(), minimumReturn_.get(), maximumReturn_.get(), minimumVolume_.get()};
}

// Compares the filters only, not the generation, so it catches filter edits made without a new
// read having been started.
bool CloudRadarStore::filterUnchanged(const Snapshot& snapshot) const {
  return snapshot.game == game_.get() && snapshot.offset == offset_.get() && snapshot.period == period_.get() &&
         snapshot.sort == sort_.get() && snapshot.minimumReturn == minimumReturn_.get() &&
         snapshot.maximumReturn == maximumReturn_.get() && snapshot.minimumVolume == minimumVolume_.get();
}

// Filter values are percent-encoded, while the offset is written as a plain integer; offset 200
// ends the query with "&offset=200". streamURL builds its query the same way.
std::string CloudRadarStore::filterQuery() const {
  std::string query = "period=" + store_detail::encodeQueryValue(period_.get());
  query += "&sort=" + store_detail::encodeQueryValue(sort_.get());
  query += "&min=" + store_detail::encodeQueryValue(minimumReturn_.get());
  query += "&max=" + store_detail::encodeQueryValue(maximumReturn_.get());
  query += "&volume=" + store_detail::encodeQueryValue(minimumVolume_.get());
  query += "&offset=" + platform::text::formatInt(offset_.get());
  return query;
}

void CloudRadarStore::send(std::string url, const std::string& authorization, std::size_t maxBytes,
                           std::function<void(Answer)> done) {
  using namespace std::chrono_literals;
  // The whole exchange is capped at 15 seconds, a stalled body or connection at 10, and the body
  // at maxBytes, so a slow or oversized answer ends as a failure.
  platform::HttpRequest request;
  request.url = url;
  request.headers = {{"Authorization", authorization}};
  request.timeout = 15s;
  request.idleTimeout = 10s;
  request.connectTimeout = 10s;
  request.maxBodyBytes = maxBytes;

  // Pending is shared by both handlers and finish, so the id assigned after start returns is
  // visible to them. Moving done out in finish makes it run at most once, even if both handlers
  // reach finish.
  struct Pending {
    platform::HttpRequestId id = 0;
    std::function<void(Answer)> done;
  };
  auto pending = std::make_shared<Pending>();
  pending->done = std::move(done);
  // finish itself does not check alive; each handler checks it before calling finish.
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
    // The request is cancelled so its body is never read, and the caller gets an empty Answer.
    network_.cancel(pending->id);
    finish(Answer{});
  };
  handlers.onComplete = [alive = std::weak_ptr<int>(alive_), finish](platform::HttpResult result) {
    if (alive.expired()) return;
    // Any HTTP status comes through here unjudged; statusAccepted decides on it in the answer
    // handlers.
    if (result.error != platform::HttpError::none || !result.head) return finish(Answer{});
    finish(Answer{true, result.head->status, std::move(result.body)});
  };
  pending->id = network_.start(std::move(request), std::move(handlers));
  requests_.insert(pending->id);
}

// --- page reads ----------------------------------------------------------------------------------

void CloudRadarStore::readAllRooms(std::function<void()> done) {
  auto batch = changes_.batch();
  // A read already in flight answers this call; done still runs, so callers waiting on it are
  // released.
  if (loading_.get()) {
    if (done) done();
    return;
  }
  // The stream is stopped before the offset is reset, because a running session's context includes
  // the old offset.
  stopStream();
  reconnectTask_.cancel();
  // Set before the deferral check, so a deferred request still counts as asked for and a later
  // reload, which needs it, can proceed.
  changes_.assign(hasRequestedRooms_, true);
  if (deferForNetwork() || deferForRateLimit()) {
    if (done) done();
    return;
  }
  // Leaving a page other than the first counts as a pending change, so a failed read reports the
  // filter failure rather than keeping the last page.
  if (page_.get() && page_.get()->offset != 0) changes_.assign(filtersPending_, true);
  changes_.assign(offset_, 0);
  changes_.assign(selected_, std::nullopt);
  changes_.assign(confirmed_, std::nullopt);
  // The stream may start only after the read has answered, since startStreamIfPossible needs a
  // page for the current offset.
  reload([this, alive = std::weak_ptr<int>(alive_), done = std::move(done)] {
    if (alive.expired()) return;
    startStreamIfPossible();
    if (done) done();
  });
}

void CloudRadarStore::reload(std::function<void()> done) {
  auto batch = changes_.batch();
  // done is captured by reference and is moved into the send callback only after every early
  // return.
  const auto finish = [&done] {
    if (done) done();
  };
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
  // Bumping the generation before the snapshot retires every earlier read: if it goes from 4 to 5,
  // a late answer carrying 4 returns at its first check.
  ++generation_;
  const auto taken = snapshot();
  // The game id is checked before it goes into the URL path, so a bad id fails the page instead of
  // sending a request.
  if (!store_detail::isGameId(taken.game)) {
    failPage(taken.generation);
    return finish();
  }
  std::string url =
      serviceOrigin_->originText() + std::string(store_detail::kRadarPath) + "/" + taken.game + "?" + filterQuery();
  changes_.assign(loading_, true);
  changes_.assign(notice_, std::string());
  send(std::move(url), *authorization, kMaxPageBytes,
       [this, taken, done = std::move(done)](Answer answer) mutable { answerPage(taken, std::move(answer), done); });
}

void CloudRadarStore::credentialChanged() {
  if (credentialNeeded() && inUse() && connected()) reload();
}

// Only 200 is accepted. A 429 starts the rate-limit back-off without a notice here, 401 reports a
// refused credential, and any other status reports a failure. Loading ends on every refusal.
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
  // Failures of retired reads are dropped, so a stale failure cannot overwrite the notice for the
  // current read.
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
  if (taken.generation != generation_) return finish();
  if (!answer.accepted) {
    failPage(taken.generation);
    return finish();
  }
  // A disconnect or a filter edit since sending drops the answer quietly; the newer request, if
  // any, sets its own notice.
  if (!connected() || !filterUnchanged(taken)) {
    changes_.assign(loading_, false);
    return finish();
  }
  if (!statusAccepted(answer.status)) return finish();
  auto page = store_detail::decode<CloudRadarPage>(answer.body, kMaxPageBytes);
  // The page must decode within kMaxPageBytes, be valid for the requested game, offset and current
  // time, and match the filters now in force.
  if (!page || !page->valid(taken.game, taken.offset, clock_.nowMs()) ||
      !page->matches(period_.get(), sort_.get(), minimumReturn_.get(), maximumReturn_.get(), minimumVolume_.get())) {
    failPage(taken.generation);
    return finish();
  }
  const CloudRadarPage* shown = page_.get() ? &*page_.get() : nullptr;
  // A page older than the one shown is not applied: the shown page stays, but the selection is
  // cleared because it can no longer be confirmed.
  if (!page->doesNotRegress(shown)) {
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    changes_.assign(notice_, kRegressedNotice);
    changes_.assign(loading_, false);
    return finish();
  }
  // When offset 300 asks for 250 matching rooms, the new offset is (250 − 1) / 100 × 100 = 200.
  // With 0 matches it goes to 0, and offset 0 never enters this branch, so the re-read cannot
  // loop.
  if (taken.offset >= 1 && taken.offset >= page->matched) {
    // The offset lies beyond the rooms that match now: read the last page that has rooms.
    changes_.assign(offset_, page->matched == 0 ? 0 : (page->matched - 1) / 100 * 100);
    changes_.assign(selected_, std::nullopt);
    changes_.assign(confirmed_, std::nullopt);
    reload(std::move(done));
    return;
  }
  // An accepted page ends any rate-limit back-off and any scheduled automatic poll time.
  rateLimitCount_ = 0;
  nextAutomaticPollAt_ = 0;
  // The service took the credential: a stream may try it again.
  streamRefusedCredential_.reset();
  pageReceivedAtUptime_ = sourceAgeAnchor(*page);
  changes_.assign(page_, std::move(page));
  updateFollowedRoom(*page_.get());
  // Selection needs at least one room and a page that is fresh, unless it is a collection.
  changes_.assign(selectionReady_, page_.get()->total >= 1 && (!page_.get()->stale || page_.get()->collection));
  changes_.assign(filtersPending_, false);
  // A confirmed room is kept only if the new page's data still accepts it.
  if (confirmed_.get() && !roomDataAcceptable(*confirmed_.get())) changes_.assign(confirmed_, std::nullopt);
  changes_.assign(loading_, false);
  finish();
}

void CloudRadarStore::filtersChanged(bool gameChanged) {
  // Every filter edit ends the stream, a pending debounce and any reconnect, and the new
  // generation ignores answers already in flight.
  auto batch = changes_.batch();
  stopStream();
  debounce_.cancel();
  reconnectTask_.cancel();
  changes_.assign(offset_, 0);
  changes_.assign(selected_, std::nullopt);
  changes_.assign(confirmed_, std::nullopt);
  changes_.assign(selectionReady_, false);
  ++generation_;
  // A new game drops the page and the request flag, so nothing is read until rooms are asked for
  // again.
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
  // Marked pending before the deferral check, so the change is not lost if the read waits for the
  // network or the rate limit.
  changes_.assign(filtersPending_, true);
  if (deferForNetwork() || deferForRateLimit()) return;
  changes_.assign(loading_, true);
  // Each edit cancels the previous timer, so a burst of edits leads to one read, kFilterDebounceMs
  // after the last one; loading shows during the wait.
  debounce_ = scheduler_.after(kFilterDebounceMs, [this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return;
    reload([this, alive] {
      if (!alive.expired()) startStreamIfPossible();
    });
  });
}

void CloudRadarStore::turnPage(std::int64_t delta) {
  auto batch = changes_.batch();
  // Paging is refused while nothing is shown, a read is running, or a filter change is unsettled.
  if (!page_.get() || loading_.get() || filtersPending_.get()) return;
  if (deferForNetwork() || deferForRateLimit()) return;
  std::int64_t step = 0;
  std::int64_t next = 0;
  // The page delta is scaled by 100 rooms. From offset 200, a delta of −1 gives 100. With 350
  // matches, a delta of 3 gives 500, which fails the range check. Overflow also refuses.
  if (__builtin_mul_overflow(delta, 100, &step) || __builtin_add_overflow(offset_.get(), step, &next)) return;
  if (next < 0 || next >= page_.get()->matched) return;
  stopStream();
  reconnectTask_.cancel();
  changes_.assign(offset_, next);
  changes_.assign(selected_, std::nullopt);
  changes_.assign(confirmed_, std::nullopt);
  changes_.assign(selectionReady_, false);
  changes_.assign(filtersPending_, true);
  // The read runs from the scheduler rather than inside this call, and the stream restarts only
  // once it has answered.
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
  // Polling is skipped while a read runs, since that read will bring the current state anyway.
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
    // A reload repeats the credential check and posts its notice, so a missing credential here is
    // not reported twice.
    reload(std::move(done));
    return;
  }
  ++generation_;
  const auto taken = snapshot();
  // The shown page's revision is kept, so the answer is applied only if that same page is still
  // shown.
  const auto revision = page->revision;
  changes_.assign(loading_, true);
  changes_.assign(selectionReady_, false);
  changes_.assign(notice_, std::string());
  // The manifest comes from the radar path without game or query: one document covers all games.
  send(serviceOrigin_->originText() + std::string(store_detail::kRadarPath), *authorization, kMaxManifestBytes,
       [this, taken, revision, done = std::move(done)](Answer answer) mutable {
         answerManifest(taken, revision, std::move(answer), std::move(done));
       });
}

void CloudRadarStore::failManifest(std::uint64_t generation) {
  // A manifest failure always keeps the last page, because the page itself was not replaced.
  if (generation != generation_) return;
  auto batch = changes_.batch();
  changes_.assign(notice_, kKeptLastNotice);
  changes_.assign(loading_, false);
}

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
  // A page replaced meanwhile, for example by the stream, makes this manifest answer irrelevant.
  if (!connected() || !filterUnchanged(taken) || !page_.get() || !page_.get()->revision ||
      page_.get()->revision != revision) {
    changes_.assign(loading_, false);
    return finish();
  }
  if (!statusAccepted(answer.status)) return finish();
  auto manifest = store_detail::decode<CloudRadarManifest>(answer.body, kMaxManifestBytes);
  const auto& page = *page_.get();
  // The entry is looked up for the shown page's game and version, checked against the current
  // time; no entry means failure.
  const auto entry = manifest ? manifest->entryFor(taken.game, page.version, clock_.nowMs()) : std::nullopt;
  if (!entry) {
    failManifest(taken.generation);
    return finish();
  }
  // The page counts as current only when revision, capture time, total and staleness all agree and
  // the offset has not moved; then it is re-armed without a read.
  const bool current = entry->revision && entry->revision == page.revision && entry->capturedAt == page.capturedAt &&
                       entry->total == page.total && offset_.get() == taken.offset && entry->stale == page.stale;
  if (current) {
    rateLimitCount_ = 0;
    nextAutomaticPollAt_ = 0;
    changes_.assign(selectionReady_, true);
    changes_.assign(loading_, false);
    return finish();
  }
  // Loading stays on into the reload, which either sends the read or ends loading itself; the
  // callback ends it where the reload returned before either. Turning it off here first would
  // notify of a flicker that the reload undoes at once.
  reload([this, alive = std::weak_ptr<int>(alive_), generation = taken.generation, done = std::move(done)] {
    if (alive.expired()) return;
    // Only the read that this poll started may end loading; a newer read keeps its own.
    if (generation == generation_) changes_.assign(loading_, false);
    if (done) done();
  });
}

}  // namespace jix::radar
