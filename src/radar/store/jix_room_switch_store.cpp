/*
 * Runs one approved machine switch through its phases. awaitFresh accepts the approval and starts
 * synchronizing, and resume polls until the game is ready and moves to preparing. returned and
 * event follow the page's answers through sent and verifying, and observe completes the switch
 * once a fresh reading shows the target number. tick ends a switch that outlasts kSwitchLimitMs,
 * and reset clears everything. Phase, approval and detail are published through one change batch.
 * member_, startedAt_, synchronizationHint_ and consumed_ are plain fields, so changes to them are
 * marked by hand.
 */
#include "radar/store/jix_room_switch_store.hpp"

#include <array>
#include <utility>

namespace jix::radar {
namespace {

using Phase = JixRoomSwitchStore::Phase;

constexpr std::string_view kRefused = "請先開啟同款遊戲，並等本輪與免費局結算完成。";
constexpr std::string_view kSynchronizing = "同步最新牌局狀態後才會換機。";
constexpr std::string_view kAlreadyThere = "遊戲目前已在這台。";
constexpr std::string_view kPreparing = "由 JIX 操作遊戲原本的換機入口。";
constexpr std::string_view kStopped = "遊戲連線已中斷，沒有送出換機。請重新連接。";
constexpr std::string_view kInvalidated = "房間資料已更新或連線中斷，沒有送出換機。請重新選擇。";
constexpr std::string_view kNotReadyInTime = "尚未讀到可換機狀態，沒有送出換機。請等遊戲連線後再試。";
constexpr std::string_view kSent = "已送出一次換機，等待遊戲回報。";
constexpr std::string_view kVerifying = "正在核對遊戲目前機台。";
constexpr std::string_view kRejected = "遊戲目前無法切到這台，請選其他空機。";
constexpr std::string_view kBlockedAfterSend = "尚未確認結果，不會自動重送換機。";
constexpr std::string_view kReconnecting = "遊戲正在重新連線，換機結果仍待核對。";
constexpr std::string_view kReadBack = "已讀回遊戲機台號碼，換機完成。";
constexpr std::string_view kSynchronizingTooLong = "尚未讀到可換機狀態，沒有送出換機。";
constexpr std::string_view kNotReadBack = "尚未讀回目標機台；可繼續查看遊戲，不會自動重送。";

struct ReasonSentence {
  std::string_view reason;
  std::string_view sentence;
};

// Maps a reason the page returns to the user's sentence; busy, auto and free share one.
constexpr std::array<ReasonSentence, 8> kReasonSentences{{
    {"busy", "請先停止自動轉，並等本輪與免費局結算完成。"},
    {"auto", "請先停止自動轉，並等本輪與免費局結算完成。"},
    {"free", "請先停止自動轉，並等本輪與免費局結算完成。"},
    {"occupied", "這台目前有人使用或已鎖定，請選其他空機。"},
    {"changed", "遊戲或目前機台已變更，請重新確認。"},
    {"missing", "目前找不到這台，請更新雷達後再試。"},
    {"pending", "上次換機尚待確認，請先回遊戲查看目前機台，稍後再試。"},
    {"timeout", "遊戲回應逾時，沒有自動重試。"},
}};
// Every other reason, "unsupported" among them, and a missing one.
constexpr std::string_view kUnsupported = "目前遊戲版本尚未能執行換機，請稍後再試。";

// Linear search over the rows. A missing reason, or one not listed, gives kUnsupported.
std::string_view sentenceOf(const std::optional<std::string>& reason) {
  if (reason) {
    for (const auto& row : kReasonSentences) {
      if (row.reason == *reason) return row.sentence;
    }
  }
  return kUnsupported;
}

// Two texts name the same room when both pass the room number rule with the same answer.
bool sameRoom(std::string_view a, std::string_view b) {
  // Both texts must pass the rule: if a fails, the answer is false even when b is the same text.
  // For example, "000042" and "42" both give "42" and match.
  const auto left = JixRoomSwitchApproval::canonicalNumber(a);
  return left && left == JixRoomSwitchApproval::canonicalNumber(b);
}

// now − startedAt ≥ limit, without the subtraction wrapping.
bool reached(std::int64_t now, std::int64_t startedAt, std::int64_t limit) {
  std::int64_t elapsed = 0;
  // On overflow, the sign of the true difference decides. now = INT64_MAX with startedAt = -1
  // overflows but counts as reached, while a far-future startedAt does not.
  if (__builtin_sub_overflow(now, startedAt, &elapsed)) return now > startedAt;
  return elapsed >= limit;
}

}  // namespace

std::string_view JixRoomSwitchStore::rawValue(Phase phase) {
  switch (phase) {
    case Phase::idle: return "idle";
    case Phase::synchronizing: return "synchronizing";
    case Phase::preparing: return "preparing";
    case Phase::sent: return "sent";
    case Phase::verifying: return "verifying";
    case Phase::completed: return "completed";
    case Phase::failed: return "failed";
    case Phase::uncertain: break;
  }
  return "uncertain";
}

bool JixRoomSwitchStore::busy() const {
  const Phase phase = phase_.get();
  return phase == Phase::synchronizing || phase == Phase::preparing || phase == Phase::sent ||
         phase == Phase::verifying;
}

std::string JixRoomSwitchStore::headline() const {
  const std::string number = approval_.get() ? approval_.get()->number : std::string("—");
  switch (phase_.get()) {
    case Phase::idle: return {};
    case Phase::synchronizing: return "正在同步遊戲";
    case Phase::preparing: return "正在尋找機台 #" + number;
    case Phase::sent:
    case Phase::verifying: return "正在切換到 #" + number;
    case Phase::completed: return "已到機台 #" + number;
    case Phase::failed: return "換機未完成";
    case Phase::uncertain: break;
  }
  return "換機結果待核對";
}

void JixRoomSwitchStore::moveTo(Phase phase, std::string_view detail) {
  // Phase and detail are assigned inside one batch, so readers see them change together.
  auto batch = changes_.batch();
  changes_.assign(phase_, phase);
  changes_.assign(detail_, std::string(detail));
}

bool JixRoomSwitchStore::acceptable(const JixRoomSwitchApproval& approval,
                                    const std::optional<JixRoomSwitchContext>& context, std::int64_t now) const {
  if (!approval.valid()) return false;
  // Example: approvedAt = 1,000 and now = 16,000 gives an age of 15,000, which is over
  // kApprovalLifetimeMs (14,999), so it is refused. An approval dated after now is refused too.
  if (!JixRoomSwitchContext::ageWithin(now, approval.approvedAt, kApprovalLifetimeMs)) return false;
  // An approval id is usable once per reset, even if its switch failed.
  if (consumed_.contains(approval.id)) return false;
  if (!context || context->member.empty()) return false;
  if (context->game != approval.game || context->version != approval.version) return false;
  // A stale reading is enough to begin: synchronizing waits for a fresh one before anything is sent.
  if (context->state != "ready" && context->state != "stale") return false;
  // Free games and a pending round refuse at once. Automatic spinning and the spin status are left
  // for synchronizing to wait out.
  return !context->freeActive && !context->hasPending;
}

bool JixRoomSwitchStore::sameGame(const JixRoomSwitchContext& context) const {
  const auto& approval = approval_.get();
  return approval && member_ && *member_ == context.member && context.game == approval->game &&
         context.version == approval->version;
}

bool JixRoomSwitchStore::awaitFresh(const JixRoomSwitchApproval& approval,
                                    const std::optional<JixRoomSwitchContext>& context, std::int64_t now) {
  if (busy() || phase_.get() == Phase::uncertain) return false;
  if (!acceptable(approval, context, now)) {
    fail(kRefused);
    return false;
  }
  auto batch = changes_.batch();
  changes_.assign(approval_, approval);
  member_ = context->member;
  startedAt_ = now;
  synchronizationHint_.reset();
  // The id is consumed before anything is sent, so a repeated call with the same approval is
  // refused by acceptable.
  consumed_.insert(approval.id);
  moveTo(Phase::synchronizing, kSynchronizing);
  // The hidden fields change with every accepted approval, even when the published ones repeat.
  changes_.markChanged();
  return true;
}

void JixRoomSwitchStore::fail(std::string_view text) {
  if (busy() || phase_.get() == Phase::uncertain) return;
  auto batch = changes_.batch();
  changes_.assign(approval_, std::nullopt);
  moveTo(Phase::failed, text);
}

bool JixRoomSwitchStore::resume(const JixRoomSwitchContext& context, std::int64_t now) {
  if (phase_.get() != Phase::synchronizing || !sameGame(context)) return false;
  const auto& approval = *approval_.get();
  // An expired approval leaves the phase unchanged; tick later ends the switch.
  if (!JixRoomSwitchContext::ageWithin(now, approval.approvedAt, kApprovalLifetimeMs)) return false;
  // Only a reading taken since the switch began, and a fresh one, tells what the game does now.
  if (context.checkedAt < startedAt_) return false;
  if (!JixRoomSwitchContext::ageWithin(now, context.checkedAt, JixRoomSwitchContext::kFreshForMs)) return false;
  // A game that is not ready keeps the switch synchronizing and remembers why, so a later timeout
  // can show that sentence.
  if (const auto state = context.gameState(); state != JixRoomSwitchGameState::ready) {
    synchronizationHint_ = std::string(state.hint());
    moveTo(Phase::synchronizing, state.hint());
    return false;
  }
  if (!context.ready(now)) return false;
  // Already on the target machine: the switch completes without sending, and false tells the
  // caller to send nothing.
  if (sameRoom(context.number, approval.number)) {
    moveTo(Phase::completed, kAlreadyThere);
    return false;
  }
  moveTo(Phase::preparing, kPreparing);
  return true;
}

void JixRoomSwitchStore::synchronizationStopped(std::string_view id) {
  // Acts only while synchronizing, when nothing has been sent, so failing is definite. In later
  // phases these calls change nothing.
  if (phase_.get() == Phase::synchronizing && holds(id)) moveTo(Phase::failed, kStopped);
}

void JixRoomSwitchStore::synchronizationInvalidated(std::string_view id) {
  if (phase_.get() == Phase::synchronizing && holds(id)) moveTo(Phase::failed, kInvalidated);
}

void JixRoomSwitchStore::synchronizationTimedOut(std::string_view id) {
  if (phase_.get() != Phase::synchronizing || !holds(id)) return;
  // What the game was last seen waiting for tells the user more than a bare timeout.
  moveTo(Phase::failed, synchronizationHint_ ? std::string_view(*synchronizationHint_) : kNotReadyInTime);
}

void JixRoomSwitchStore::returned(std::string_view id, const std::optional<std::string>& state,
                                  const std::optional<std::string>& reason) {
  // A late answer for another or released approval, or one arriving after the switch ended, is
  // ignored.
  if (!busy() || !holds(id)) return;
  if (state == "sent") {
    event(id, "sent", reason);
  } else if (state == "blocked") {
    // Before the page reported a send, "blocked" means it did nothing; afterwards, the switch
    // control may have been operated and the outcome is not known.
    if (phase_.get() == Phase::preparing) {
      moveTo(Phase::failed, sentenceOf(reason));
    } else {
      event(id, "blocked", reason);
    }
  } else {
    // A missing or unrecognized state cannot say whether the command went out, so the switch
    // becomes uncertain.
    transportFailed(id);
  }
}

void JixRoomSwitchStore::transportFailed(std::string_view id) {
  if (busy() && holds(id)) moveTo(Phase::uncertain, kReconnecting);
}

void JixRoomSwitchStore::event(std::string_view id, std::string_view phase,
                               const std::optional<std::string>& /*reason*/) {
  if (!holds(id)) return;
  const Phase current = phase_.get();
  // Each event moves only from the phase it follows: sent from preparing, ack from sent. An
  // unknown phase string or an out-of-order event is dropped.
  if (phase == "sent" && current == Phase::preparing) {
    moveTo(Phase::sent, kSent);
  } else if (phase == "ack" && current == Phase::sent) {
    moveTo(Phase::verifying, kVerifying);
  } else if (phase == "rejected" && (busy() || current == Phase::uncertain)) {
    moveTo(Phase::failed, kRejected);
  } else if (phase == "blocked" && (current == Phase::sent || current == Phase::verifying)) {
    moveTo(Phase::uncertain, kBlockedAfterSend);
  }
}

void JixRoomSwitchStore::observe(const JixRoomSwitchContext& context, std::int64_t now) {
  const Phase current = phase_.get();
  if (current != Phase::sent && current != Phase::verifying && current != Phase::uncertain) return;
  // Readings from before the switch began, or not ready, prove nothing, and a reading on another
  // machine changes nothing.
  if (!sameGame(context) || context.checkedAt < startedAt_ || !context.ready(now)) return;
  if (sameRoom(context.number, approval_.get()->number)) moveTo(Phase::completed, kReadBack);
}

void JixRoomSwitchStore::tick(std::int64_t now) {
  const Phase current = phase_.get();
  // Example: startedAt_ = 1,000 and now = 46,000 gives 45,000, which reaches kSwitchLimitMs, so
  // the switch ends. Uncertain is not busy and is never ticked.
  if (!busy() || !reached(now, startedAt_, kSwitchLimitMs)) return;
  if (current == Phase::synchronizing) {
    // Nothing was sent while synchronizing, so the switch fails. Later phases may have sent the
    // command, so they end uncertain.
    moveTo(Phase::failed, kSynchronizingTooLong);
  } else {
    moveTo(Phase::uncertain, kNotReadBack);
  }
}

void JixRoomSwitchStore::reset() {
  auto batch = changes_.batch();
  // Read before clearing: whether any unpublished field held something decides the manual change
  // mark below.
  const bool hidden = member_ || startedAt_ != 0 || synchronizationHint_ || !consumed_.empty();
  changes_.assign(approval_, std::nullopt);
  member_.reset();
  synchronizationHint_.reset();
  startedAt_ = 0;
  consumed_.clear();
  moveTo(Phase::idle, "");
  if (hidden) changes_.markChanged();
}

}  // namespace jix::radar
