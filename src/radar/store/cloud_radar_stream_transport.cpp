#include "radar/store/cloud_radar_stream_transport.hpp"

#include <chrono>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/json.hpp"
#include "platform/text.hpp"
#include "platform/url.hpp"
#include "radar/store/jix_profile_session.hpp"
#include "radar/store/radar_stream_frame_decoder.hpp"

namespace jix::radar {

namespace {

using Kind = RadarStreamOutcome::Kind;

constexpr std::string_view kEventsPath = "/v1/events/";
constexpr std::string_view kRenewPath = "/v1/renew";
constexpr std::string_view kLeaseHeader = "X-JIX-Stream";
// A renewal answer carries no body; a few kilobytes leave room for a service's error text.
constexpr std::size_t kMaxRenewalBodyBytes = 16 * 1024;

// The lease is echoed back to the service in the renewal body, so only the one form it issues
// (a lowercase version-4 UUID) is taken from the reply.
bool isLeaseID(std::string_view text) {
  static const platform::text::Pattern pattern("[a-f0-9]{8}-[a-f0-9]{4}-4[a-f0-9]{3}-[89ab][a-f0-9]{3}-[a-f0-9]{12}");
  return pattern.matches(text);
}

RadarStreamOutcome outcomeOf(platform::HttpError error) {
  return {error == platform::HttpError::timeout ? Kind::timeout : Kind::transport, RadarStreamFailure::response};
}

// The two refusals the session answers differently from a dropped stream: it must not send a
// refused credential again, and it must slow down as the whole radar does when asked to. Any
// other status is a refused reply.
std::optional<RadarStreamOutcome> statusOutcome(int status) {
  if (status == 401) return RadarStreamOutcome{Kind::unauthorized};
  if (status == 429) return RadarStreamOutcome{Kind::rateLimited};
  return std::nullopt;
}

}  // namespace

// Everything one call owns. Held by the handle and, while they run, by the call's own request
// and timer callbacks (weakly otherwise), so a callback that destroys the handle finishes safely.
struct RadarStreamCall::State {
  explicit State(const RadarStreamServices& services)
      : network(services.network), scheduler(services.scheduler), clock(services.clock) {}

  platform::HttpClient& network;
  platform::Scheduler& scheduler;
  const platform::Clock& clock;

  std::string url;
  std::optional<platform::HttpRequestId> requestId;
  platform::TimerHandle idle;
  platform::TimerHandle whole;
  bool ended = false;
  std::function<void(RadarStreamOutcome)> onEnd;

  // receive only
  RadarStreamReceiveRequest receive;
  std::function<void(const std::string&)> onLease;
  std::function<void(const CloudRadarPage&, bool)> onPage;
  RadarStreamFrameDecoder decoder;
  std::optional<CloudRadarPage> previous;
  std::string filterKey;
  bool headAccepted = false;

  // Stops the request and the timers; afterwards nothing of this call runs again.
  void stop() {
    ended = true;
    idle.cancel();
    whole.cancel();
    if (requestId) network.cancel(*requestId);
    requestId.reset();
    // The callbacks stay: stop() may run inside one of them, and `ended` already silences them.
  }

  void finish(RadarStreamOutcome outcome) {
    if (ended) return;
    auto done = std::move(onEnd);
    stop();
    if (done) done(outcome);
  }

  // A refusal found before anything is sent is still told on a later turn, as every other end.
  void finishLater(RadarStreamOutcome outcome, const std::shared_ptr<State>& self) {
    scheduler.post([weak = std::weak_ptr<State>(self), outcome] {
      if (auto state = weak.lock()) state->finish(outcome);
    });
  }

  void armIdle(std::int64_t delayMs, const std::shared_ptr<State>& self) {
    idle = scheduler.after(delayMs, [weak = std::weak_ptr<State>(self)] {
      if (auto state = weak.lock()) state->finish({Kind::timeout, RadarStreamFailure::response});
    });
  }

  void acceptHead(const platform::HttpResponseHead& head, const std::shared_ptr<State>& self) {
    const auto* lease = head.header(kLeaseHeader);
    if (head.url != url) return finish(RadarStreamOutcome::refusal(RadarStreamFailure::response));
    // A refusal carries no event stream, so its status is judged before the media type and lease.
    if (const auto refused = statusOutcome(head.status)) return finish(*refused);
    // Redirects are never followed, so a 3xx arrives here as the answer and fails the status.
    if (head.status != 200 || head.mimeType() != "text/event-stream" || !lease || !isLeaseID(*lease)) {
      return finish(RadarStreamOutcome::refusal(RadarStreamFailure::response));
    }
    headAccepted = true;
    armIdle(RadarStreamTimings::kStreamIdleMs, self);
    const std::string id = *lease;
    if (onLease) onLease(id);
  }

  void readBody(std::string_view chunk, const std::shared_ptr<State>& self) {
    armIdle(RadarStreamTimings::kStreamIdleMs, self);
    for (const char byte : chunk) {
      // A callback may have ended the call; the bytes after that belong to nobody.
      if (ended) return;
      auto step = decoder.consume(byte);
      if (step.failure) return finish(RadarStreamOutcome::refusal(*step.failure));
      if (step.payload) deliver(*step.payload);
    }
  }

  void deliver(const std::string& payload) {
    std::optional<CloudRadarPage> page;
    bool isDelta = false;
    if (receive.delta) {
      auto rebuilt = CloudRadarStreamCandidate::reconstruct(payload, previous ? &*previous : nullptr, filterKey);
      if (rebuilt.refusal == RadarReconstruction::Refusal::decoding) {
        return finish({Kind::decoding, RadarStreamFailure::response});
      }
      if (!rebuilt.page) return finish(RadarStreamOutcome::refusal(RadarStreamFailure::frame));
      page = std::move(rebuilt.page);
      isDelta = rebuilt.isDelta;
    } else {
      const auto value = platform::json::parse(payload, CloudRadarStreamCandidate::kMaxPayloadBytes);
      try {
        if (value) page = CloudRadarPage::fromJson(*value);
      } catch (const platform::json::DecodeError&) {
      }
      if (!page) return finish({Kind::decoding, RadarStreamFailure::response});
    }
    if (!page->valid(receive.game, receive.offset, clock.nowMs())) {
      return finish(RadarStreamOutcome::refusal(RadarStreamFailure::frame));
    }
    // Only newer pages go on; an older or equal one is dropped before any callback.
    if (!page->replaces(previous ? &*previous : nullptr)) return;
    if (onPage) onPage(*page, isDelta);
    if (ended) return;
    previous = std::move(page);
  }
};

RadarStreamCall::~RadarStreamCall() { cancel(); }

void RadarStreamCall::cancel() {
  if (state_ && !state_->ended) state_->stop();
}

std::unique_ptr<RadarStreamCall> CloudRadarStreamCandidate::receive(const RadarStreamServices& services,
                                                                    RadarStreamReceiveRequest request,
                                                                    RadarStreamReceiveHandlers handlers) {
  auto state = std::make_shared<RadarStreamCall::State>(services);
  state->url = request.url;
  state->onEnd = std::move(handlers.onEnd);
  state->onLease = std::move(handlers.onLease);
  state->onPage = std::move(handlers.onPage);
  state->receive = std::move(request);
  auto call = std::make_unique<RadarStreamCall>(state);
  const auto& asked = state->receive;

  // Checks before anything is sent: the credential goes with the request, so the address must be
  // one of the service's, and a credential that could carry a line break never reaches a header.
  const auto url = platform::Url::parse(asked.url);
  if (!allowed(asked.url, asked.hosts) || !url) {
    state->finishLater(RadarStreamOutcome::refusal(RadarStreamFailure::endpoint), state);
    return call;
  }
  if (!JixProfileSession::isRadarCredential(asked.proof)) {
    state->finishLater(RadarStreamOutcome::refusal(RadarStreamFailure::authorization), state);
    return call;
  }
  if (url->path != std::string(kEventsPath) + asked.game) {
    state->finishLater(RadarStreamOutcome::refusal(RadarStreamFailure::endpoint), state);
    return call;
  }
  state->filterKey = url->query.value_or("");

  platform::HttpRequest http;
  http.method = "GET";
  http.url = asked.url;
  http.headers = {{"Authorization", "Bearer " + asked.proof}, {"Accept", "text/event-stream"}};
  if (asked.delta) http.headers.push_back({"X-JIX-Radar-Format", "delta-v1"});
  http.timeout = std::chrono::milliseconds(RadarStreamTimings::kStreamWholeMs);
  // The idle limit is kept on the scheduler's time below, not by the transfer.
  http.idleTimeout = std::chrono::milliseconds(0);
  // The frame limit bounds what is held; the stream as a whole may run for as long as it is renewed.
  http.maxBodyBytes = std::numeric_limits<std::size_t>::max();

  const std::weak_ptr<RadarStreamCall::State> weak = state;
  platform::HttpHandlers httpHandlers;
  httpHandlers.onHead = [weak](const platform::HttpResponseHead& head) {
    if (auto held = weak.lock(); held && !held->ended) held->acceptHead(head, held);
  };
  httpHandlers.onBody = [weak](std::string_view chunk) {
    // A body chunk that arrives after a refused head is never read.
    if (auto held = weak.lock(); held && !held->ended && held->headAccepted) held->readBody(chunk, held);
  };
  httpHandlers.onComplete = [weak](platform::HttpResult result) {
    auto held = weak.lock();
    if (!held || held->ended) return;
    held->requestId.reset();
    if (result.error != platform::HttpError::none) return held->finish(outcomeOf(result.error));
    // A frame cut off by the end of the body is dropped: only whole frames count.
    if (!held->headAccepted) return held->finish(RadarStreamOutcome::refusal(RadarStreamFailure::response));
    held->finish({});
  };
  state->armIdle(RadarStreamTimings::kStreamIdleMs, state);
  state->requestId = services.network.start(std::move(http), std::move(httpHandlers));
  return call;
}

std::unique_ptr<RadarStreamCall> CloudRadarStreamCandidate::renew(const RadarStreamServices& services,
                                                                  std::string_view url, std::string_view proof,
                                                                  std::string_view id,
                                                                  const std::set<std::string>& hosts,
                                                                  std::function<void(RadarStreamOutcome)> onEnd) {
  auto state = std::make_shared<RadarStreamCall::State>(services);
  state->onEnd = std::move(onEnd);
  auto call = std::make_unique<RadarStreamCall>(state);

  const auto parsed = platform::Url::parse(url);
  if (!allowed(url, hosts) || !isLeaseID(id) || !JixProfileSession::isRadarCredential(proof) || !parsed) {
    state->finishLater(RadarStreamOutcome::refusal(RadarStreamFailure::authorization), state);
    return call;
  }
  const auto origin = parsed->originText();
  if (origin.empty()) {
    state->finishLater(RadarStreamOutcome::refusal(RadarStreamFailure::endpoint), state);
    return call;
  }
  state->url = origin + std::string(kRenewPath);

  platform::HttpRequest http;
  http.method = "POST";
  http.url = state->url;
  http.headers = {{"Authorization", "Bearer " + std::string(proof)}, {"Content-Type", "application/json"}};
  http.body = platform::json::canonical(platform::json::Value{{"id", std::string(id)}});
  http.timeout = std::chrono::milliseconds(RadarStreamTimings::kRenewalWholeMs);
  http.maxBodyBytes = kMaxRenewalBodyBytes;

  const std::weak_ptr<RadarStreamCall::State> weak = state;
  platform::HttpHandlers httpHandlers;
  httpHandlers.onHead = [weak](const platform::HttpResponseHead&) {
    if (auto held = weak.lock(); held && !held->ended) held->armIdle(RadarStreamTimings::kRenewalIdleMs, held);
  };
  httpHandlers.onComplete = [weak](platform::HttpResult result) {
    auto held = weak.lock();
    if (!held || held->ended) return;
    held->requestId.reset();
    if (result.error != platform::HttpError::none) return held->finish(outcomeOf(result.error));
    if (!result.head || result.head->url != held->url) {
      return held->finish(RadarStreamOutcome::refusal(RadarStreamFailure::response));
    }
    if (const auto refused = statusOutcome(result.head->status)) return held->finish(*refused);
    if (result.head->status != 204) return held->finish(RadarStreamOutcome::refusal(RadarStreamFailure::response));
    held->finish({});
  };
  state->armIdle(RadarStreamTimings::kRenewalIdleMs, state);
  state->whole = services.scheduler.after(RadarStreamTimings::kRenewalWholeMs, [weak] {
    if (auto held = weak.lock()) held->finish({Kind::timeout, RadarStreamFailure::response});
  });
  state->requestId = services.network.start(std::move(http), std::move(httpHandlers));
  return call;
}

}  // namespace jix::radar
