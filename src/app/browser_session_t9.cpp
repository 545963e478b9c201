// The T9 table-switch and recovery drivers: the side of the session that operates the T9 game page
// through scripts in its table frame. Every wait (the quarter second before a send, the tick, the
// probe, the page's answer) can outlive the page it was started for, so each resumption checks the
// session, the web view, the nonce, the frame, the approval and the phase again before it acts.

#include <array>
#include <utility>

#include "app/browser_session.hpp"
#include "baccarat/store/jix_t9_legacy_qa_recovery_script.hpp"
#include "baccarat/store/jix_t9_legacy_qa_script.hpp"
#include "baccarat/store/jix_t9_legacy_qa_video_script.hpp"
#include "baccarat/store/jix_t9_provider_probe.hpp"
#include "baccarat/store/jix_t9_recovery_fallback.hpp"
#include "baccarat/store/jix_t9_stage_dispatch_receipt.hpp"
#include "baccarat/store/jix_t9_stage_script.hpp"
#include "platform/log.hpp"
#include "platform/text.hpp"
#include "platform/uuid.hpp"

namespace jix {
namespace {

using baccarat::JixT9QARecoveryPolicy;
using baccarat::JixT9QAVideoRecoveryPolicy;
using baccarat::JixT9StageApproval;
using baccarat::JixT9StageContext;
using baccarat::JixT9StageSwitch;
using platform::json::Value;
using platform::web::ContentWorld;
using platform::web::FrameTarget;
using platform::web::ScriptResult;

constexpr std::string_view kLogSubsystem = "com.qorvat.jix.t9qa";

// The send follows the start by this long, so the panel's own state settles first.
constexpr std::int64_t kDispatchDelayMs = 250;
constexpr std::int64_t kSwitchTickMs = 1'000;
// How long after approval the page may still act on a switch command.
constexpr std::int64_t kSwitchCommandLifetimeMs = 8'000;
// How long after an attempt starts the page may still act on a recovery.
constexpr std::int64_t kRecoveryLifetimeMs = 10'000;
// How long after the call the page may still act on a video restart.
constexpr std::int64_t kVideoLifetimeMs = 5'000;
// The scripts answer with a few short words; anything far larger is not an answer of theirs.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

const platform::Logger& recoveryLog() {
  static const platform::Logger log(std::string(kLogSubsystem), "recovery");
  return log;
}

const platform::Logger& videoLog() {
  static const platform::Logger log(std::string(kLogSubsystem), "video");
  return log;
}

// The answer's `state` and `reason` as the drivers may use them. Any state outside `states`, and
// any answer that is not an object or did not come back at all, is "uncertain": an outcome that
// is not known is never taken for a refusal, which could be retried. `touched` is the video
// script's word that it had already asked the player to play.
struct PageAnswer {
  std::string state;
  std::string reason;
  bool touched = false;
};

std::optional<Value> answerObject(const ScriptResult& result) {
  if (!result.succeeded) return std::nullopt;
  auto value = platform::json::parse(result.json, kMaxAnswerBytes);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

std::optional<std::string> stringField(const std::optional<Value>& answer, const char* key) {
  if (!answer) return std::nullopt;
  const auto it = answer->find(key);
  if (it == answer->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

template <std::size_t N>
PageAnswer readAnswer(const ScriptResult& result, const std::array<std::string_view, N>& states) {
  // Reasons are logged, so only short fixed-alphabet words pass; anything else is "none".
  static const platform::text::Pattern kReason("[a-z-]{1,24}");
  const auto answer = answerObject(result);
  PageAnswer read{.state = "uncertain", .reason = "none"};
  if (const auto state = stringField(answer, "state")) {
    for (const auto allowed : states) {
      if (*state == allowed) read.state = *state;
    }
  }
  if (const auto reason = stringField(answer, "reason"); reason && kReason.matches(*reason)) read.reason = *reason;
  if (answer) {
    const auto touched = answer->find("touched");
    read.touched = touched != answer->end() && touched->is_boolean() && touched->get<bool>();
  }
  return read;
}

constexpr std::array<std::string_view, 2> kSwitchStates{"sent", "blocked"};
constexpr std::array<std::string_view, 3> kRecoveryStates{"started", "blocked", "uncertain"};
constexpr std::array<std::string_view, 4> kVideoStates{"started", "already", "blocked", "uncertain"};

FrameTarget targetOf(const platform::web::FrameInfo& frame) { return FrameTarget::of(frame.frame); }

}  // namespace

// What the send of one switch keeps from the moment it started.
struct BrowserSession::T9StageDispatch {
  JixT9StageApproval approval;
  WebViewId view;
  FrameInfo frame;
  baccarat::BaccaratRadarCandidate candidate;
  std::string nonce;
  JixT9StageContext context;
  std::string source;
};

// What one reconnect attempt keeps from the tick that began it.
struct BrowserSession::T9RecoveryRun {
  JixT9QARecoveryPolicy::Attempt attempt;
  WebViewId view;
  FrameInfo frame;
  std::string nonce;
  std::string sourceFrame;
  std::int64_t table = 0;
};

// Table switch ------------------------------------------------------------------------------------

bool BrowserSession::t9QAStillCurrent(const JixT9StageApproval& approval, WebViewId view,
                                      const FrameInfo& frame) const {
  const auto context = t9QAContext(view, frame, approval.context.nonce, approval.context.frame);
  return context && *context == approval.context;
}

bool BrowserSession::startT9StageQASwitch(const baccarat::BaccaratRadarCandidate& candidate) {
  assertMainThread();
  // A move left unsettled by a web view that is gone must not refuse this new one.
  abandonT9SwitchOfClosedView();
  if (!t9Queries_->qaStageSwitchAvailable()) return false;
  if (!t9Queries_->confirmRadarCandidate(candidate)) return false;
  const auto& view = activeWebView_.get();
  const auto sourceFrame = baccarat_.qaSourceFrame();
  if (!view || !baccaratFrame_ || !sourceFrame) return false;
  const auto nonce = nonceOf(*view);
  if (!nonce) return false;
  const auto context = t9QAContext(*view, *baccaratFrame_, *nonce, *sourceFrame);
  if (!context) return false;
  const auto active = baccarat_.activeTableID();
  if (!active || *active == candidate.tableID) return false;
  const bool legacy = features_.t9Legacy;
  std::string source = legacy ? baccarat::JixT9LegacyQAScript::source(resources_, config_.sites().t9LegacyGameHost)
                              : baccarat::JixT9StageScript::source(resources_, config_.sites().t9StageHost);
  // A host the scripts cannot carry, or an unreadable template, yields no source; such a page is
  // never operated.
  if (source.empty()) return false;
  source += legacy ? baccarat::JixT9LegacyQAScript::kCallLine : baccarat::JixT9StageScript::kCallLine;

  const auto now = t9Now();
  JixT9StageApproval approval{
      platform::Uuid::random().lowercase(), *active, candidate.tableID, candidate.roundID, now.wallMs, *context};
  bool begun = false;
  baccarat_.updateQaSwitch([&](JixT9StageSwitch& tableSwitch) { begun = tableSwitch.begin(approval, now); });
  if (!begun) return false;

  qaT9SwitchView_ = *view;
  qaT9SwitchTimer_.cancel();
  scheduleT9SwitchTick(approval.id, *view, *baccaratFrame_);
  std::erase_if(qaT9DispatchTimers_, [](const platform::TimerHandle& timer) { return !timer.pending(); });
  T9StageDispatch dispatch{approval, *view, *baccaratFrame_, candidate, *nonce, *context, std::move(source)};
  qaT9DispatchTimers_.push_back(
      scheduler_.after(kDispatchDelayMs, [this, alive = std::weak_ptr<int>(alive_), dispatch = std::move(dispatch)] {
        if (alive.expired()) return;
        dispatchT9StageSwitch(dispatch);
      }));
  return true;
}

void BrowserSession::scheduleT9SwitchTick(std::string approvalID, WebViewId view, FrameInfo frame) {
  qaT9SwitchTimer_ = scheduler_.after(
      kSwitchTickMs,
      [this, alive = std::weak_ptr<int>(alive_), approvalID = std::move(approvalID), view, frame = std::move(frame)] {
        if (alive.expired()) return;
        tickT9StageSwitch(approvalID, view, frame);
      });
}

void BrowserSession::tickT9StageSwitch(std::string approvalID, WebViewId view, FrameInfo frame) {
  const auto& tableSwitch = baccarat_.qaSwitch();
  if (!tableSwitch.approval() || tableSwitch.approval()->id != approvalID) return;
  if (!engine_.hasWebView(view)) {
    baccarat_.updateQaSwitch([&](JixT9StageSwitch& s) { s.abandon(approvalID); });
    return;
  }
  if (!t9QAStillCurrent(*tableSwitch.approval(), view, frame)) {
    baccarat_.updateQaSwitch([&](JixT9StageSwitch& s) { s.invalidate(approvalID); });
    return;
  }
  baccarat_.updateQaSwitch([&](JixT9StageSwitch& s) { s.timeout(t9Now()); });
  // The timer ticks for as long as the move is busy. The timeout counts on the monotonic clock the
  // timer itself runs on, so the twelfth tick at the latest ends a move that nothing else settled,
  // whatever the wall clock does meanwhile.
  if (!baccarat_.qaSwitch().busy()) return;
  // Re-arming replaces the handle of the timer that is running now, which has already fired.
  scheduleT9SwitchTick(std::move(approvalID), view, std::move(frame));
}

void BrowserSession::dispatchT9StageSwitch(const T9StageDispatch& dispatch) {
  // The quarter second may have outlived a step of the wall clock that no reader message has shown
  // the store yet: the candidate's table times and the approval time are held against the wall
  // time below, so they are moved onto the new clock first.
  baccarat_.followWallClock();
  const auto& tableSwitch = baccarat_.qaSwitch();
  const auto& id = dispatch.approval.id;
  if (!tableSwitch.approval() || tableSwitch.approval()->id != id) return;
  if (tableSwitch.phase() != JixT9StageSwitch::Phase::preparing) return;
  if (!engine_.hasWebView(dispatch.view)) {
    baccarat_.updateQaSwitch([&](JixT9StageSwitch& s) { s.abandon(id); });
    return;
  }
  // The page must still be the approved one, on the approved table, with the candidate still
  // holding; otherwise nothing is sent and the move ends as refused.
  if (!t9QAStillCurrent(dispatch.approval, dispatch.view, dispatch.frame) ||
      !t9Queries_->confirmRadarCandidate(dispatch.candidate) ||
      baccarat_.activeTableID() != dispatch.approval.current) {
    baccarat_.updateQaSwitch([&](JixT9StageSwitch& s) { s.result(id, dispatch.context, "blocked"); });
    return;
  }
  // The page holds the expiry against its own wall clock: it counts from the approval as the store
  // keeps it, moved with any step of that clock up to now.
  const Value command{{"requestID", dispatch.approval.id},
                      {"nonce", dispatch.nonce},
                      {"current", dispatch.approval.current},
                      {"target", dispatch.approval.target},
                      {"round", dispatch.approval.round},
                      {"expiresAt", tableSwitch.approval()->approvedAt + kSwitchCommandLifetimeMs}};
  engine_.callAsyncFunction(targetOf(dispatch.frame), ContentWorld::page(), dispatch.source,
                            platform::json::canonical(Value{{"command", command}}),
                            [this, alive = std::weak_ptr<int>(alive_), dispatch](const ScriptResult& result) {
                              if (alive.expired()) return;
                              finishT9StageDispatch(dispatch, result);
                            });
}

void BrowserSession::finishT9StageDispatch(const T9StageDispatch& dispatch, const ScriptResult& result) {
  const auto& tableSwitch = baccarat_.qaSwitch();
  const auto& id = dispatch.approval.id;
  if (!tableSwitch.approval() || tableSwitch.approval()->id != id) return;
  if (!engine_.hasWebView(dispatch.view)) {
    baccarat_.updateQaSwitch([&](JixT9StageSwitch& s) { s.abandon(id); });
    return;
  }
  const std::string state = readAnswer(result, kSwitchStates).state;
  const auto current = t9QAContext(dispatch.view, dispatch.frame, dispatch.nonce, dispatch.approval.context.frame);
  if (!baccarat::JixT9StageDispatchReceipt::accepts(dispatch.context, current, state)) {
    baccarat_.updateQaSwitch([&](JixT9StageSwitch& s) { s.invalidate(id); });
    return;
  }
  const auto now = t9Now();
  baccarat_.updateQaSwitch([&](JixT9StageSwitch& s) {
    // A "sent" under a replaced reader session or frame of the same page leaves the move uncertain
    // but confirmed as dispatched, so a later read-back can still complete it.
    if (*current != dispatch.context) s.invalidate(id);
    s.timeout(now);
    s.result(id, dispatch.context, state);
  });
}

bool BrowserSession::acknowledgeT9StageObserved() {
  assertMainThread();
  const auto& tableSwitch = baccarat_.qaSwitch();
  if (!t9Queries_->qaStageSwitchMode() || !tableSwitch.approval()) return false;
  if (detectedGame_.get() != "T9-Baccarat") return false;
  const auto& view = activeWebView_.get();
  const auto sourceFrame = baccarat_.qaSourceFrame();
  if (!view || !baccaratFrame_ || !sourceFrame) return false;
  const auto nonce = nonceOf(*view);
  if (!nonce) return false;
  const auto context = t9QAContext(*view, *baccaratFrame_, *nonce, *sourceFrame);
  if (!context || !context->sameOwner(tableSwitch.approval()->context)) return false;
  const auto active = baccarat_.activeTableID();
  if (!active) return false;
  const auto needsReview = t9Queries_->tableNeedsReview(*active);
  const auto eventAt = t9Queries_->qaTableEventAt(*active);
  if (!needsReview || !eventAt) return false;
  const auto now = t9Now();
  const bool connected = baccarat_.connected();
  bool acknowledged = false;
  baccarat_.updateQaSwitch([&](JixT9StageSwitch& s) {
    acknowledged = s.acknowledgeObserved(*context, *active, *eventAt, now, connected, *needsReview);
  });
  return acknowledged;
}

void BrowserSession::abandonT9SwitchOfClosedView() {
  // Only the move whose command went to that web view, whose identity the approval carries as its
  // owner text.
  const auto& approval = baccarat_.qaSwitch().approval();
  if (!approval || !qaT9SwitchView_ || approval->context.owner != std::to_string(qaT9SwitchView_->value) ||
      engine_.hasWebView(*qaT9SwitchView_)) {
    return;
  }
  const std::string id = approval->id;
  baccarat_.updateQaSwitch([&](JixT9StageSwitch& s) { s.abandon(id); });
}

// Recovery ----------------------------------------------------------------------------------------

bool BrowserSession::t9SwitchSafe() const {
  // Only a move that can no longer act on the page lets recovery record and operate it.
  return baccarat_.qaSwitch().canStart();
}

bool BrowserSession::recoverT9QA(bool active) {
  assertMainThread();
  qaT9RecoveryActive_ = active;
  const auto now = t9Now();
  abandonT9SwitchOfClosedView();
  qaT9VideoRecoveryPolicy_.maintain(now.uptimeMs, memberWorkspaceReady(), hasGameWindow_.get(), detectedGame_.get());
  if (!active) return false;

  const auto& view = activeWebView_.get();
  const auto sourceFrame = baccarat_.qaSourceFrame();
  const auto nonce = view ? nonceOf(*view) : std::nullopt;
  std::optional<JixT9StageContext> context;
  if (features_.t9Legacy && detectedGame_.get() == "T9-Baccarat" && memberWorkspaceReady() && view && baccaratFrame_ &&
      nonce && sourceFrame) {
    context = t9QAContext(*view, *baccaratFrame_, *nonce, *sourceFrame);
  }
  const auto table = baccarat_.activeTableID();
  if (!context || !table) {
    qaT9RecoveryPolicy_.reset();
    return false;
  }
  qaT9RecoveryPolicy_.readerReported({t9Queries_->lastMessageAt(), t9Queries_->qaTableEventAt(*table)});

  const bool switchSafe = t9SwitchSafe();
  const bool connected = baccarat_.connected();
  if (!connected || !switchSafe) {
    qaT9RecoveryPolicy_.expire(now);
    if (!qaT9RecoveryPolicy_.eligible(now, true, connected, switchSafe, context, table)) return false;
    if (const auto attempt = qaT9RecoveryPolicy_.begin(now, true, connected, switchSafe, context, table)) {
      recoveryLog().notice(std::string("attempt ") + (attempt->allowReload ? "reload" : "reconnect"));
      runT9Recovery({*attempt, *view, *baccaratFrame_, *nonce, *sourceFrame, *table});
    }
    return true;
  }

  if (features_.t9Video) {
    if (const auto attempt =
            qaT9VideoRecoveryPolicy_.begin(now.uptimeMs, qaT9RecoveryActive_, connected, switchSafe, context, table)) {
      tryT9VideoRecoveryQA(*view, *baccaratFrame_, *nonce, *attempt, *table, now);
    }
  }
  if (const auto heardAt = t9Queries_->lastMessageUptimeMs()) {
    qaT9RecoveryPolicy_.observe({*context, *table, t9Queries_->lastMessageAt(), *heardAt}, now);
  }
  return false;
}

void BrowserSession::runT9Recovery(const T9RecoveryRun& run) {
  qaT9ProviderReachable([this, alive = std::weak_ptr<int>(alive_), run](bool reachable) {
    if (alive.expired()) return;
    continueT9Recovery(run, reachable);
  });
}

void BrowserSession::continueT9Recovery(const T9RecoveryRun& run, bool reachable) {
  const auto now = t9Now();
  // The probe was a wait: everything it could have outlived is checked again.
  bool permitted = false;
  if (reachable && engine_.hasWebView(run.view) && isActive(run.view) &&
      baccarat_.qaSourceFrame() == run.attempt.snapshot.context.frame) {
    const auto context = t9QAContext(run.view, run.frame, run.nonce, run.sourceFrame);
    permitted = context && qaT9RecoveryPolicy_.permits(run.attempt, now, qaT9RecoveryActive_, baccarat_.connected(),
                                                       t9SwitchSafe(), context, baccarat_.activeTableID());
  }
  if (!permitted) {
    recoveryLog().notice(std::string("blocked ") + (reachable ? "context" : "network"));
    qaT9RecoveryPolicy_.finish(run.attempt, now, JixT9QARecoveryPolicy::Outcome::blocked);
    return;
  }
  const Value arguments{{"nonce", run.nonce},
                        {"current", run.table},
                        {"allowReload", run.attempt.allowReload},
                        // The page holds the expiry against its own clock, so it is a wall time.
                        {"expiresAt", run.attempt.startedAt + kRecoveryLifetimeMs},
                        {"observedAt", run.attempt.snapshot.lastMessageAt},
                        {"desktopFix", true}};
  const std::string source =
      baccarat::JixT9LegacyQARecoveryScript::source(resources_, config_.sites().t9LegacyGameHost);
  if (source.empty()) {
    recoveryLog().notice("blocked context");
    qaT9RecoveryPolicy_.finish(run.attempt, now, JixT9QARecoveryPolicy::Outcome::blocked);
    return;
  }
  engine_.callAsyncFunction(targetOf(run.frame), ContentWorld::page(),
                            source + std::string(baccarat::JixT9LegacyQARecoveryScript::kCallLine),
                            platform::json::canonical(arguments),
                            [this, alive = std::weak_ptr<int>(alive_), run](const ScriptResult& result) {
                              if (alive.expired()) return;
                              finishT9Recovery(run, result);
                            });
}

void BrowserSession::finishT9Recovery(const T9RecoveryRun& run, const ScriptResult& result) {
  const auto answer = readAnswer(result, kRecoveryStates);
  recoveryLog().notice("result " + answer.state + " " + answer.reason);
  const auto now = t9Now();
  const auto& attempt = run.attempt;
  const auto& inFlight = qaT9RecoveryPolicy_.inFlight();
  const bool timely = inFlight && *inFlight == attempt && now.uptimeMs >= attempt.startedUptimeMs &&
                      now.uptimeMs - attempt.startedUptimeMs < kRecoveryLifetimeMs;
  qaT9RecoveryPolicy_.finish(attempt, now, JixT9QARecoveryPolicy::outcomeOf(attempt, answer.state, answer.reason));

  const auto& snapshot = attempt.snapshot;
  const bool samePage = engine_.hasWebView(run.view) && isActive(run.view);
  if (timely && baccarat::JixT9RecoveryFallback::needsReaderRefresh(answer.state, answer.reason) &&
      qaT9RecoveryActive_ && samePage) {
    const auto context = t9QAContext(run.view, run.frame, run.nonce, run.sourceFrame);
    // Without a snapshot the policy stays ineligible until the reader reports a healthy page,
    // which hands the page to the dock's ordinary reader refresh.
    if (context == snapshot.context && baccarat_.activeTableID() == run.table) qaT9RecoveryPolicy_.reset();
  }
  if (answer.state == "started" && timely && features_.t9Video && qaT9RecoveryActive_ && memberWorkspaceReady() &&
      snapshot.context.member == currentProfileKey() && samePage &&
      snapshot.context.owner == std::to_string(run.view.value) && nonceOf(run.view) == run.nonce) {
    qaT9VideoRecoveryPolicy_.schedule(snapshot.context, snapshot.current, now.uptimeMs,
                                      answer.reason == "reload" ? JixT9QAVideoRecoveryPolicy::Cause::reload
                                                                : JixT9QAVideoRecoveryPolicy::Cause::reconnect);
  }
}

void BrowserSession::tryT9VideoRecoveryQA(WebViewId, const FrameInfo& frame, const std::string& nonce,
                                          const JixT9QAVideoRecoveryPolicy::Attempt& attempt, std::int64_t current,
                                          baccarat::JixT9Moment now) {
  const std::string source = baccarat::JixT9LegacyQAVideoScript::source(resources_, config_.sites().t9LegacyGameHost);
  if (source.empty()) {
    qaT9VideoRecoveryPolicy_.finish(attempt, "blocked");
    return;
  }
  // The page holds the expiry against its own clock, so it is a wall time.
  const Value arguments{{"nonce", nonce}, {"current", current}, {"expiresAt", now.wallMs + kVideoLifetimeMs}};
  engine_.callAsyncFunction(targetOf(frame), ContentWorld::page(),
                            source + std::string(baccarat::JixT9LegacyQAVideoScript::kCallLine),
                            platform::json::canonical(arguments),
                            [this, alive = std::weak_ptr<int>(alive_), attempt](const ScriptResult& result) {
                              if (alive.expired()) return;
                              finishT9VideoRecovery(attempt, result);
                            });
}

void BrowserSession::finishT9VideoRecovery(const JixT9QAVideoRecoveryPolicy::Attempt& attempt,
                                           const ScriptResult& result) {
  const auto answer = readAnswer(result, kVideoStates);
  videoLog().notice("result " + answer.state + " " + answer.reason);
  // A refusal that came after the player was asked to play is an attempt made: another within the
  // request's lifetime would only ask it again, up to a dozen times.
  const bool attempted = answer.state == "blocked" && answer.touched;
  qaT9VideoRecoveryPolicy_.finish(attempt, attempted ? "attempted" : answer.state);
}

void BrowserSession::qaT9ProviderReachable(std::function<void(bool)> done) {
  if (qaT9Probe_) {
    qaT9Probe_(std::move(done));
    return;
  }
  if (!qaT9ProbeClient_) qaT9ProbeClient_ = std::make_unique<platform::HttpClient>(scheduler_);
  baccarat::JixT9ProviderProbe::start(*qaT9ProbeClient_, config_.sites().t9LegacyGameHost, std::move(done));
}

}  // namespace jix
