/*
 * Runs one stream session's loop. start() posts loopHead() on a later turn, and loopHead() opens a
 * receive call and arms the renewal timer. Whichever of receiving or renewing ends first calls
 * streamEnded(), which stops both, asks the host what it made of the stream and schedules the next
 * loopHead() after a back-off. Every callback holds the session only weakly and checks cancelled_,
 * so a session that is destroyed or cancelled hears nothing more. end() runs at most once.
 */
#include "radar/store/cloud_radar_stream_session.hpp"

#include <algorithm>
#include <utility>

namespace jix::radar {

std::shared_ptr<CloudRadarStreamSession> CloudRadarStreamSession::start(const RadarStreamServices& services,
                                                                        Settings settings, Host host) {
  // The constructor is private, so std::make_shared cannot reach it and the session is built with
  // new.
  std::shared_ptr<CloudRadarStreamSession> session(
      new CloudRadarStreamSession(services, std::move(settings), std::move(host)));
  // Posting with a weak pointer means a session dropped before this turn never opens a stream.
  services.scheduler.post([weak = std::weak_ptr<CloudRadarStreamSession>(session)] {
    if (auto held = weak.lock()) held->loopHead();
  });
  return session;
}

CloudRadarStreamSession::CloudRadarStreamSession(const RadarStreamServices& services, Settings settings, Host host)
    : services_(services), settings_(std::move(settings)), host_(std::move(host)) {}

CloudRadarStreamSession::~CloudRadarStreamSession() { cancel(); }

void CloudRadarStreamSession::cancel() {
  // Setting cancelled_ first keeps end() and every pending callback from calling the host.
  cancelled_ = true;
  receive_.reset();
  renew_.reset();
  renewal_.cancel();
  wait_.cancel();
}

// Doubles the base once per step past the first and caps it. With a base of 2000: step 1 gives
// 2000, step 3 gives 8000, and step 6 gives 64000, capped to 60000. The loop stops doubling at the
// cap, so a large step cannot overflow.
std::int64_t CloudRadarStreamSession::retryDelayMs(int step, std::int64_t baseMs) {
  std::int64_t delay = baseMs;
  for (int i = 1; i < step && delay < kMaxRetryMs; ++i) delay *= 2;
  return std::min(delay, kMaxRetryMs);
}

void CloudRadarStreamSession::loopHead() {
  if (cancelled_ || !host_.current()) return end();
  const auto proof = host_.credential();
  if (!proof) return end();
  host_.opening();
  // The host's opening() may have cancelled the session; no stream is opened then.
  if (cancelled_) return;
  openedAtNs_ = services_.clock.uptimeNs();

  const std::weak_ptr<CloudRadarStreamSession> weak = weak_from_this();
  RadarStreamReceiveHandlers handlers;
  handlers.onLease = [weak](const std::string& id) {
    if (auto held = weak.lock(); held && !held->cancelled_) held->host_.lease(id);
  };
  handlers.onPage = [weak](const CloudRadarPage& page, bool) {
    if (auto held = weak.lock(); held && !held->cancelled_) held->host_.page(page);
  };
  handlers.onEnd = [weak](const RadarStreamOutcome& outcome) {
    if (auto held = weak.lock(); held && !held->cancelled_) held->streamEnded(outcome);
  };
  receive_ = CloudRadarStreamCandidate::receive(
      services_,
      RadarStreamReceiveRequest{settings_.url, *proof, settings_.game, settings_.offset, settings_.hosts, true},
      std::move(handlers));
  // The first renewal comes one interval after the stream was opened.
  armRenewal();
}

void CloudRadarStreamSession::armRenewal() {
  renewal_ = services_.scheduler.after(settings_.renewalMs, [weak = weak_from_this()] {
    if (auto held = weak.lock(); held && !held->cancelled_) held->renewNow();
  });
}

void CloudRadarStreamSession::renewNow() {
  const auto id = host_.leaseID();
  const auto proof = host_.credential();
  // A session retired meanwhile, or a stream whose lease never came, is not renewed: the stream
  // ends, as after a refused renewal.
  if (!host_.current() || !id || !proof) {
    return streamEnded(RadarStreamOutcome::refusal(RadarStreamFailure::authorization));
  }
  renew_ = CloudRadarStreamCandidate::renew(services_, settings_.url, *proof, *id, settings_.hosts,
                                            [weak = weak_from_this()](const RadarStreamOutcome& outcome) {
                                              auto held = weak.lock();
                                              if (!held || held->cancelled_) return;
                                              // Resetting the handle from inside its own callback
                                              // is allowed by RadarStreamCall.
                                              held->renew_.reset();
                                              // The next renewal comes one interval after this one ended.
                                              if (outcome.finished()) return held->armRenewal();
                                              held->streamEnded(outcome);
                                            });
}

void CloudRadarStreamSession::streamEnded(const RadarStreamOutcome& outcome) {
  // The first of receiving and renewing to end takes the other with it.
  receive_.reset();
  renew_.reset();
  renewal_.cancel();
  if (cancelled_ || !host_.current()) return end();
  const auto after = host_.streamEnded(outcome);
  // The host's streamEnded() may cancel the session, and then no retry is scheduled.
  if (cancelled_) return;
  // Sending a refused credential again would be refused again, on every retry; the store opens a
  // new session once the credential has changed or a read has been accepted.
  if (outcome.kind == RadarStreamOutcome::Kind::unauthorized) return end();
  // A stream counts as healthy only if the store took a page and it stayed open 60 s. The
  // millisecond limit is converted to nanoseconds for the clock.
  const bool healthy = after.connected && services_.clock.uptimeNs() - openedAtNs_ >= kHealthyStreamMs * 1'000'000;
  // failures_ starts at 0, so the first unhealthy end gives step 1. Each further one adds one, up
  // to 6.
  const int step = healthy ? 1 : std::min(failures_, kMaxFailureStep) + 1;
  failures_ = step;
  // The radar's rate-limit hold-off wins over a shorter back-off.
  const auto delay = std::max(retryDelayMs(step, settings_.retryBaseMs), after.holdOffMs);
  wait_ = services_.scheduler.after(delay, [weak = weak_from_this()] {
    if (auto held = weak.lock(); held && !held->cancelled_) held->loopHead();
  });
}

void CloudRadarStreamSession::end() {
  // Guards against a second end() telling the host twice.
  if (ended_) return;
  ended_ = true;
  receive_.reset();
  renew_.reset();
  renewal_.cancel();
  wait_.cancel();
  if (!cancelled_) host_.ended();
}

}  // namespace jix::radar
