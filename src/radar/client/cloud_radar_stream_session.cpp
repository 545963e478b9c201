/*
 * Keeps one cloud radar stream open for a host and reopens it after it ends. `start` posts the
 * first `loopHead` to the scheduler. `loopHead` opens a receive with the host's credential and
 * arms a renewal timer, and `renewNow` renews the lease once per interval. When receiving or
 * renewing ends, `streamEnded` drops both and schedules another `loopHead` after a doubling delay.
 * `end` stops everything once. Every scheduled or stream callback holds only a weak pointer and
 * checks `cancelled_`, so a released or cancelled session ignores late answers.
 */
#include "radar/client/cloud_radar_stream_session.hpp"

#include <algorithm>
#include <utility>

namespace jix::radar {

std::shared_ptr<CloudRadarStreamSession> CloudRadarStreamSession::start(const RadarStreamServices& services,
                                                                        Settings settings, Host host) {
  std::shared_ptr<CloudRadarStreamSession> session(
      new CloudRadarStreamSession(services, std::move(settings), std::move(host)));
  // The loop is posted rather than run here; if the caller has released the session by the time it
  // runs, the weak pointer fails to lock and nothing happens.
  services.scheduler.post([weak = std::weak_ptr<CloudRadarStreamSession>(session)] {
    if (auto held = weak.lock()) held->loopHead();
  });
  return session;
}

CloudRadarStreamSession::CloudRadarStreamSession(const RadarStreamServices& services, Settings settings, Host host)
    : services_(services), settings_(std::move(settings)), host_(std::move(host)) {}

CloudRadarStreamSession::~CloudRadarStreamSession() { cancel(); }

// `cancelled_` is set before anything is torn down so that any callback reached meanwhile sees it
// and returns. `host_.ended()` is not called on this path, and `end` also skips it once cancelled.
void CloudRadarStreamSession::cancel() {
  cancelled_ = true;
  receive_.reset();
  renew_.reset();
  renewal_.cancel();
  wait_.cancel();
}

// Doubles `baseMs` once per step after the first and caps the result at `kMaxRetryMs`; for
// example, base 500 at step 3 gives 500, 1000, 2000. The loop stops doubling once the cap is
// reached, so large steps cannot overflow. A step of 1 or less gives the base, capped.
std::int64_t CloudRadarStreamSession::retryDelayMs(int step, std::int64_t baseMs) {
  std::int64_t delay = baseMs;
  for (int i = 1; i < step && delay < kMaxRetryMs; ++i) delay *= 2;
  return std::min(delay, kMaxRetryMs);
}

// A host that is no longer current, or that has no credential, ends the session for good instead
// of retrying.
void CloudRadarStreamSession::loopHead() {
  if (cancelled_ || !host_.current()) return end();
  const auto proof = host_.credential();
  if (!proof) return end();
  host_.opening();
  // `host_.opening()` may cancel the session from inside the call, so the flag is checked again
  // before a stream is opened.
  if (cancelled_) return;

  const std::weak_ptr<CloudRadarStreamSession> weak = weak_from_this();
  RadarStreamReceiveHandlers handlers;
  handlers.onLease = [weak](const std::string& id) {
    if (auto held = weak.lock(); held && !held->cancelled_) held->host_.lease(id);
  };
  handlers.onPage = [weak](const CloudRadarPage& page, bool) {
    if (auto held = weak.lock(); held && !held->cancelled_) held->host_.page(page);
  };
  handlers.onEnd = [weak](const RadarStreamOutcome&) {
    if (auto held = weak.lock(); held && !held->cancelled_) held->streamEnded();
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
  if (!host_.current() || !id || !proof) return streamEnded();
  renew_ = CloudRadarStreamCandidate::renew(services_, settings_.url, *proof, *id, settings_.hosts,
                                            [weak = weak_from_this()](const RadarStreamOutcome& outcome) {
                                              auto held = weak.lock();
                                              if (!held || held->cancelled_) return;
                                              held->renew_.reset();
                                              // The next renewal comes one interval after this one ended.
                                              if (outcome.finished()) return held->armRenewal();
                                              held->streamEnded();
                                            });
}

void CloudRadarStreamSession::streamEnded() {
  // The first of receiving and renewing to end takes the other with it.
  receive_.reset();
  renew_.reset();
  renewal_.cancel();
  // `host_.streamEnded()` reports whether the stream had connected, and it may cancel the session,
  // which the next check catches.
  if (cancelled_ || !host_.current()) return end();
  const bool connected = host_.streamEnded();
  if (cancelled_) return;
  // A connected stream restarts the backoff at step 1; otherwise each failure adds one step, up to
  // `kMaxFailureStep` + 1. For example, `failures_` 0, 1, 2 gives steps 1, 2, 3 in turn, and
  // `failures_` keeps the step for the next round.
  const int step = connected ? 1 : std::min(failures_, kMaxFailureStep) + 1;
  failures_ = step;
  wait_ = services_.scheduler.after(retryDelayMs(step, settings_.retryBaseMs), [weak = weak_from_this()] {
    if (auto held = weak.lock(); held && !held->cancelled_) held->loopHead();
  });
}

// `ended_` makes this run once, however many paths reach it.
void CloudRadarStreamSession::end() {
  if (ended_) return;
  ended_ = true;
  receive_.reset();
  renew_.reset();
  renewal_.cancel();
  wait_.cancel();
  if (!cancelled_) host_.ended();
}

}  // namespace jix::radar
