#include "baccarat/store/jix_t9_qa_video_recovery_policy.hpp"

#include "baccarat/store/jix_t9_elapsed.hpp"

namespace jix::baccarat {
namespace {

constexpr std::int64_t kMaxTableID = 999'999;

}  // namespace

void JixT9QAVideoRecoveryPolicy::reset() {
  pending_.reset();
  inFlight_.reset();
  lastAttemptAt_.reset();
}

bool JixT9QAVideoRecoveryPolicy::pendingFresh(std::int64_t now) const {
  auto age = elapsedMs(now, pending_->startedAt);
  return age && *age < kPendingLifetimeMs;
}

void JixT9QAVideoRecoveryPolicy::maintain(std::int64_t now, bool workspaceReady, bool hasGameWindow,
                                          const std::optional<std::string>& detectedGame) {
  bool pageApplies = workspaceReady && hasGameWindow && (!detectedGame || *detectedGame == "T9-Baccarat");
  if (pageApplies && (!pending_ || pendingFresh(now))) {
    return;
  }
  reset();
}

void JixT9QAVideoRecoveryPolicy::schedule(const JixT9StageContext& context, std::int64_t current, std::int64_t now,
                                          Cause cause) {
  if (!context.valid() || current < 1 || current > kMaxTableID || now <= 0) {
    return;
  }
  // A new request replaces everything before it.
  pending_ = Pending{.context = context, .current = current, .startedAt = now, .cause = cause};
  inFlight_.reset();
  lastAttemptAt_.reset();
}

std::optional<JixT9QAVideoRecoveryPolicy::Attempt> JixT9QAVideoRecoveryPolicy::begin(
    std::int64_t now, bool active, bool connected, bool switchSafe, const std::optional<JixT9StageContext>& context,
    std::optional<std::int64_t> current) {
  if (!pending_) {
    return std::nullopt;
  }
  if (!pendingFresh(now)) {
    reset();
    return std::nullopt;
  }
  // The restart only makes sense once the table data flows again.
  if (!active || !connected || !switchSafe || inFlight_) {
    return std::nullopt;
  }
  if (!context || !context->valid() || !current || *current != pending_->current) {
    return std::nullopt;
  }
  if (*context != pending_->context) {
    // After a reload the page's new reader reports from a new session and frame. Once it shows the
    // same table flowing again on the same web view under the same nonce, the request moves to it;
    // any other page never gets it.
    if (pending_->cause != Cause::reload || !context->sameOwnedView(pending_->context)) {
      return std::nullopt;
    }
    pending_->context = *context;
  }
  if (lastAttemptAt_) {
    auto sinceLast = elapsedMs(now, *lastAttemptAt_);
    if (!sinceLast || *sinceLast <= kAttemptSpacingMs) {
      return std::nullopt;
    }
  }
  Attempt attempt{.pending = *pending_, .context = *context, .startedAt = now};
  inFlight_ = attempt;
  lastAttemptAt_ = now;
  return attempt;
}

void JixT9QAVideoRecoveryPolicy::finish(const Attempt& attempt, const std::string& state) {
  if (!inFlight_ || *inFlight_ != attempt) {
    return;
  }
  inFlight_.reset();
  if (state != "blocked") {
    pending_.reset();
    lastAttemptAt_.reset();
  }
}

}  // namespace jix::baccarat
