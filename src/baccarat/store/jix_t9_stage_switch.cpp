#include "baccarat/store/jix_t9_stage_switch.hpp"

#include <charconv>

#include "baccarat/store/jix_t9_elapsed.hpp"

namespace jix::baccarat {
namespace {

constexpr const char* kPreparingDetail = "正在切桌，等待遊戲回報。";
constexpr const char* kSentDetail = "等待遊戲回報目前桌號。";
constexpr const char* kCompletedDetail = "已讀回遊戲目前桌號。";
constexpr const char* kObservedDetail = "遊戲目前在此桌，切桌原因仍待確認。";
constexpr const char* kFailedDetail = "遊戲狀態已變更或仍有操作，請重新確認。";
constexpr const char* kUncertainDetail = "結果尚未確認，不會自動重送。";
constexpr const char* kTimedOutDetail = "尚未讀回桌號，不會自動重送。";
constexpr const char* kAcknowledgedDetail = "已核對目前桌號。";
constexpr const char* kInvalidatedDetail = "連線或帳號已變更，請先查看遊戲桌號。";
constexpr const char* kAbandonedDetail = "遊戲頁已關閉，切桌結果未確認，請先查看遊戲桌號。";
constexpr const char* kElsewhereDetail = "切桌結果未確認，請先查看遊戲桌號。";

std::string decimal(std::int64_t value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

}  // namespace

void JixT9StageSwitch::moveTo(Phase phase, const char* detail) {
  phase_ = phase;
  detail_ = detail;
}

bool JixT9StageSwitch::statusVisible(bool connected, std::optional<std::int64_t> currentTable) const {
  switch (phase_) {
    case Phase::idle: return false;
    case Phase::completed:
      // A finished move is only worth showing while the page still shows its target.
      return connected && currentTable && approval_ && *currentTable == approval_->target;
    default: return true;
  }
}

std::string JixT9StageSwitch::headline() const {
  auto target = decimal(approval_ ? approval_->target : 0);
  switch (phase_) {
    case Phase::idle: return "";
    case Phase::preparing: return "正在準備切桌";
    case Phase::sent: return "正在核對 " + target + " 桌";
    case Phase::completed: return "已切到 " + target + " 桌";
    case Phase::observed: return "遊戲目前在 " + target + " 桌";
    case Phase::failed: return "未能切桌";
    case Phase::uncertain: return "切桌結果待確認";
    case Phase::unconfirmed: return "切桌結果未確認";
  }
  return "";
}

bool JixT9StageSwitch::begin(const JixT9StageApproval& approval, JixT9Moment now) {
  if (!canStart() || !approval.valid() || !withinMs(now.wallMs, approval.approvedAt, kBeginWindowMs) ||
      consumed_.contains(approval.id)) {
    return false;
  }
  approval_ = approval;
  consume(approval.id);
  earlyObservation_ = false;
  dispatchConfirmed_ = false;
  viewGone_ = false;
  begunUptimeMs_ = now.uptimeMs;
  moveTo(Phase::preparing, kPreparingDetail);
  return true;
}

void JixT9StageSwitch::consume(const std::string& id) {
  consumed_.insert(id);
  consumedOrder_.push_back(id);
  if (consumedOrder_.size() > kMaxConsumedIds) {
    consumed_.erase(consumedOrder_.front());
    consumedOrder_.pop_front();
  }
}

void JixT9StageSwitch::result(const std::string& id, const JixT9StageContext& context, const std::string& state) {
  if (!approval_ || approval_->id != id || approval_->context != context) {
    return;
  }
  switch (phase_) {
    case Phase::preparing:
      if (state == "sent") {
        dispatchConfirmed_ = true;
        if (earlyObservation_) {
          moveTo(Phase::completed, kCompletedDetail);
        } else {
          moveTo(Phase::sent, kSentDetail);
        }
      } else if (earlyObservation_) {
        // The target is already on screen, but not because the page said it switched.
        moveTo(Phase::observed, kObservedDetail);
      } else if (state == "blocked") {
        moveTo(Phase::failed, kFailedDetail);
      } else {
        moveTo(Phase::uncertain, kUncertainDetail);
      }
      break;
    case Phase::observed:
    case Phase::uncertain:
      if (state == "sent") {
        dispatchConfirmed_ = true;
      }
      break;
    default: break;
  }
}

void JixT9StageSwitch::observe(const JixT9StageContext& context, std::int64_t table, std::int64_t checkedAt,
                               JixT9Moment now) {
  // The read-back's time is the page's, so it is held against the wall time.
  if (!approval_ || table != approval_->target || checkedAt <= approval_->approvedAt ||
      !notLaterThan(checkedAt, now.wallMs, kReadbackFutureMs) ||
      !notLaterThan(now.wallMs, checkedAt, kReadbackMaxAgeMs)) {
    return;
  }
  // A move in flight accepts only its own reader. Once it rests unresolved, a reader that was
  // replaced on the same web view may still settle it for a while.
  bool ownContext = context == approval_->context;
  bool unresolved = phase_ == Phase::observed || phase_ == Phase::uncertain || reachableUnconfirmed();
  bool rebound = unresolved && context.sameOwnedView(approval_->context) &&
                 withinMs(now.uptimeMs, begunUptimeMs_, kReboundWindowMs);
  if (!ownContext && !rebound) {
    return;
  }

  timeout(now);

  switch (phase_) {
    case Phase::preparing: earlyObservation_ = true; break;
    case Phase::sent: moveTo(Phase::completed, kCompletedDetail); break;
    case Phase::observed:
    case Phase::uncertain:
      if (confirmedBy(checkedAt, now)) {
        moveTo(Phase::completed, kCompletedDetail);
      } else {
        moveTo(Phase::observed, kObservedDetail);
      }
      break;
    case Phase::unconfirmed:
      // The game reached the target after the deadline after all. Without the page's word that it
      // sent the command the player may have moved it; the move then stays as it was, which leaves
      // the next one free.
      if (reachableUnconfirmed() && confirmedBy(checkedAt, now)) {
        moveTo(Phase::completed, kCompletedDetail);
      }
      break;
    default: break;
  }
}

bool JixT9StageSwitch::confirmedBy(std::int64_t checkedAt, JixT9Moment now) const {
  return dispatchConfirmed_ && withinMs(now.uptimeMs, begunUptimeMs_, kReboundWindowMs) &&
         withinMs(now.wallMs, checkedAt, kCompletionMaxAgeMs);
}

void JixT9StageSwitch::timeout(JixT9Moment now) {
  if (!approval_ || !busy()) {
    return;
  }
  auto elapsed = elapsedMs(now.uptimeMs, begunUptimeMs_);
  if (elapsed && *elapsed >= kTimeoutMs) {
    moveTo(Phase::uncertain, kTimedOutDetail);
  }
}

bool JixT9StageSwitch::acknowledgeObserved(const JixT9StageContext& context, std::int64_t table, std::int64_t checkedAt,
                                           JixT9Moment now, bool connected, bool needsReview) {
  if (phase_ != Phase::observed && phase_ != Phase::uncertain) return false;
  if (!approval_ || !context.sameOwner(approval_->context)) return false;
  if (!connected || needsReview || table != approval_->target) return false;
  // Every time here is compared with the page's `checkedAt`, so all of them are wall times.
  if (now.wallMs < approval_->approvedAt || checkedAt <= approval_->approvedAt) return false;
  if (!withinMs(now.wallMs, checkedAt, kCompletionMaxAgeMs)) return false;
  moveTo(Phase::completed, kAcknowledgedDetail);
  return true;
}

void JixT9StageSwitch::invalidate(const std::string& id) {
  if (approval_ && approval_->id == id && busy()) {
    moveTo(Phase::uncertain, kInvalidatedDetail);
  }
}

void JixT9StageSwitch::followWallClock(std::int64_t stepMs) {
  if (approval_) {
    approval_->approvedAt += stepMs;
  }
}

void JixT9StageSwitch::observeElsewhere(const JixT9StageContext& context, std::int64_t table, std::int64_t checkedAt,
                                        JixT9Moment now) {
  // Only a current read of the page that took the command counts: a reader replaced on that web
  // view reads the same game, so only the profile and the web view must match.
  if (!approval_ || table == approval_->target || !context.sameOwner(approval_->context) ||
      !notLaterThan(checkedAt, now.wallMs, kReadbackFutureMs) ||
      !notLaterThan(now.wallMs, checkedAt, kReadbackMaxAgeMs)) {
    return;
  }
  timeout(now);
  // The deadline counts on the monotonic clock from the start, as the timeout does, to when the
  // page took the read, which may be a while before it arrives. The page was told to act on the
  // command for eight seconds only, so a read taken past the deadline shows the game staying where
  // the reader sees it unless the player moves it; one taken before it says nothing of whether the
  // move happened. A read stamped ahead of the wall clock counts as taken now.
  const auto age = static_cast<std::int64_t>(elapsedMs(now.wallMs, checkedAt).value_or(0));
  const auto elapsed = elapsedMs(now.uptimeMs - age, begunUptimeMs_);
  if ((phase_ == Phase::observed || phase_ == Phase::uncertain) && elapsed && *elapsed >= kTimeoutMs) {
    moveTo(Phase::unconfirmed, kElsewhereDetail);
  }
}

void JixT9StageSwitch::abandon(const std::string& id) {
  if (!approval_ || approval_->id != id) {
    return;
  }
  if (busy() || phase_ == Phase::observed || phase_ == Phase::uncertain) {
    moveTo(Phase::unconfirmed, kAbandonedDetail);
    viewGone_ = true;
  }
}

}  // namespace jix::baccarat
