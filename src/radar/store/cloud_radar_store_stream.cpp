// The event stream of the cloud radar store: when a session may start, what it was started for, and
// what its pages and its end do to the published state.

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/text.hpp"
#include "radar/store/cloud_radar_store.hpp"
#include "radar/store/cloud_radar_store_detail.hpp"
#include "radar/store/cloud_radar_stream_candidate.hpp"

namespace jix::radar {

void CloudRadarStore::stopStream() {
  auto batch = changes_.batch();
  ++streamEpoch_;
  if (auto task = std::move(streamTask_)) task->cancel();
  streamLeaseID_.reset();
  changes_.assign(streamConnected_, false);
}

std::vector<std::string> CloudRadarStore::streamContext() const {
  return {game_.get(),          platform::text::formatInt(offset_.get()),
          period_.get(),        sort_.get(),
          minimumReturn_.get(), maximumReturn_.get(),
          minimumVolume_.get()};
}

std::optional<std::string> CloudRadarStore::streamURL() const {
  // The credential goes with the stream, so its origin must be bare: a user, a path, a query or a
  // fragment would change where it goes.
  const auto origin = platform::Url::parse(settings_.streamOrigin);
  if (!origin || (origin->path != "" && origin->path != "/") || origin->query || origin->fragment || origin->user ||
      origin->password) {
    return std::nullopt;
  }
  if (!store_detail::isGameId(game_.get())) return std::nullopt;
  const std::string url = origin->originText() + "/v1/events/" + game_.get() + "?" + filterQuery();
  if (!CloudRadarStreamCandidate::allowed(url, settings_.streamHosts)) return std::nullopt;
  return url;
}

void CloudRadarStore::startStreamIfPossible() {
  assert(scheduler_.isMainThread());
  if (streamTask_ || !inUse() || loading_.get() || filtersPending_.get() || !validFilters()) return;
  const auto profile = this->profile();
  if (!profile || !profile->radarCredential()) return;
  if (streamRefusedCredential_ && *streamRefusedCredential_ == platform::sha256(*profile->radarCredential())) return;
  if (!page_.get() || page_.get()->game != game_.get() || page_.get()->offset != offset_.get()) return;
  auto url = streamURL();
  if (!url || profile->gameAccount().empty()) return;

  StreamTicket ticket{++streamEpoch_, streamContext(), game_.get(), offset_.get(), profile->gameAccount()};
  const auto alive = std::weak_ptr<int>(alive_);
  CloudRadarStreamSession::Host host;
  host.current = [this, alive, ticket] { return !alive.expired() && streamCurrent(ticket); };
  host.credential = [this, alive]() -> std::optional<std::string> {
    if (alive.expired()) return std::nullopt;
    const auto profile = this->profile();
    if (!profile) return std::nullopt;
    return profile->radarCredential();
  };
  host.leaseID = [this, alive, epoch = ticket.epoch]() -> std::optional<std::string> {
    if (alive.expired() || epoch != streamEpoch_) return std::nullopt;
    return streamLeaseID_;
  };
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
  settings.renewalMs = static_cast<std::int64_t>(settings_.streamRenewalNanoseconds / 1'000'000);
  settings.retryBaseMs = static_cast<std::int64_t>(settings_.streamRetryBaseNanoseconds / 1'000'000);
  streamTask_ = CloudRadarStreamSession::start(RadarStreamServices{network_, scheduler_, clock_}, std::move(settings),
                                               std::move(host));
}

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
  pageReceivedAtUptime_ = sourceAgeAnchor(page);
  changes_.assign(page_, page);
  updateFollowedRoom(*page_.get());
  changes_.assign(selectionReady_, page_.get()->total >= 1 && (!page_.get()->stale || page_.get()->collection));
  changes_.assign(notice_, std::string());
  changes_.assign(streamConnected_, true);
  if (confirmed_.get() && !roomDataAcceptable(*confirmed_.get())) changes_.assign(confirmed_, std::nullopt);
}

}  // namespace jix::radar
