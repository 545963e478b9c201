// The room-scan command and the machine-switch driver: the side of the session that operates a
// slot game page through its own controls. The switch's phases, limits and sentences belong to the
// switch store; this file waits for the game, sends the one command, and feeds the store what
// comes back. Every wait (a synchronizing poll, the page's answer, a tick) can outlive the page it
// was started for, so each resumption checks the session, the approval and the web view again.

#include <string>

#include "app/browser_session.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix {
namespace {

using platform::json::Value;
using platform::web::ContentWorld;
using platform::web::FrameTarget;
using platform::web::ScriptResult;
using Phase = radar::JixRoomSwitchStore::Phase;

constexpr std::string_view kRadarMoved = "房間資料已更新，請重新挑選機台並確認。";
constexpr std::string_view kNoGameFrame = "請先在遊戲頁登入並開啟同款賽特，再回雷達確認換機。";
constexpr std::string_view kNavigatorStop = "window.__jixConfirmedRoomNavigationV1?.stop()";

// The game is polled every tenth of a second, sixty times at most (about six seconds).
constexpr std::int64_t kSynchronizationPollMs = 100;
constexpr int kSynchronizationAttempts = 60;
// After the send the store is ticked once a second; 46 ticks outlast its 45-second limit.
constexpr std::int64_t kTickMs = 1'000;
constexpr int kMaxTicks = 46;
// The page may act on the command this long after the game was found ready.
constexpr std::int64_t kCommandLifetimeMs = 20'000;
// The navigator answers with two short words; anything larger is no answer of its.
constexpr std::size_t kMaxAnswerBytes = 4'096;

constexpr std::string_view kScanActions[] = {"pause", "resume", "retry", "refresh"};
constexpr std::string_view kEventPhases[] = {"sent", "ack", "rejected", "blocked"};

template <std::size_t N>
bool oneOf(std::string_view text, const std::string_view (&list)[N]) {
  for (const auto item : list) {
    if (item == text) return true;
  }
  return false;
}

std::optional<std::string> stringMember(const Value& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// Room scan --------------------------------------------------------------------------------------

void BrowserSession::roomCommand(std::string_view action) {
  assertMainThread();
  if (!oneOf(action, kScanActions)) return;
  const auto& view = activeWebView_.get();
  if (!view || !roomFrame_ || !roomNonce_) return;
  const auto& frameID = rooms_.sourceFrame();
  const auto& game = rooms_.game();
  if (!frameID || !game || !rooms_.canControl()) return;
  // The command goes only to the room reader of the page in view.
  if (roomFrame_->frame.view != *view) return;
  const std::string command =
      platform::json::canonical(Value{{"channel", platform::web::reader::channel::kRoomScanCommand},
                                      {"nonce", *roomNonce_},
                                      {"frameID", *frameID},
                                      {"game", *game},
                                      {"action", action}});
  // The frame must have been served from the origin the game is configured with, and the command
  // names that origin as its target: the frame may have navigated since its last report, and
  // postMessage then drops the command (and its nonce) instead of handing it to another site.
  const auto origins = slots::GameCompanionStore::originsFrom(config_.sites());
  const auto origin = origins.find(*game);
  if (origin == origins.end() || origin->second.empty()) return;
  if (!platform::web::isPlainHttps(roomFrame_->securityOrigin) ||
      platform::httpsOrigin(roomFrame_->securityOrigin.host) != origin->second) {
    return;
  }
  evaluate(FrameTarget::of(roomFrame_->frame),
           "window.postMessage(" + command + "," + platform::json::canonical(Value(origin->second)) + ")");
}

// Machine switch ---------------------------------------------------------------------------------

bool BrowserSession::startRoomSwitch(const radar::JixRoomSwitchApproval& approval) {
  assertMainThread();
  auto batch = changes_.batch();
  if (!radarPermits_(approval)) {
    roomSwitch_.fail(kRadarMoved);
    return false;
  }
  const auto& view = activeWebView_.get();
  const auto nonce = view ? nonceOf(*view) : std::nullopt;
  // The slot frame must be the companion's reader frame in the page in view, showing the game the
  // approval names.
  if (!view || !nonce || !slotNavigationFrame_ || !slotNavigationFrameID_ ||
      slotNavigationFrameID_ != companion_.sourceFrame() || slotNavigationFrame_->frame.view != *view ||
      !matchesSlotFrame(*slotNavigationFrame_, approval.game)) {
    roomSwitch_.fail(kNoGameFrame);
    return false;
  }
  if (!roomSwitch_.awaitFresh(approval, roomSwitchContext(), clock_.nowMs())) return false;
  slotNavigationOwner_ = *view;
  scheduleRoomSynchronization(approval.id, *view, 0);
  return true;
}

void BrowserSession::scheduleRoomSynchronization(std::string id, WebViewId view, int attempt) {
  roomSynchronizationTimer_ = scheduler_.after(
      kSynchronizationPollMs, [this, alive = std::weak_ptr<int>(alive_), id = std::move(id), view, attempt] {
        if (alive.expired()) return;
        pollRoomSynchronization(id, view, attempt);
      });
}

void BrowserSession::pollRoomSynchronization(std::string id, WebViewId view, int attempt) {
  const auto& approval = roomSwitch_.approval();
  // A switch that ended or was replaced meanwhile is no longer this poll's business.
  if (!approval || approval->id != id || roomSwitch_.phase() != Phase::synchronizing) return;
  auto batch = changes_.batch();
  if (!engine_.hasWebView(view) || !isActive(view) || slotNavigationOwner_ != view) {
    roomSwitch_.synchronizationStopped(id);
    return;
  }
  if (!radarPermits_(*approval)) {
    roomSwitch_.synchronizationInvalidated(id);
    return;
  }
  const std::int64_t now = clock_.nowMs();
  if (const auto context = roomSwitchContext(); context && roomSwitch_.resume(*context, now)) {
    sendRoomSwitch(id, view, now);
    return;
  }
  // The store completes a switch to the machine already shown by itself; the next poll ends.
  if (attempt + 1 >= kSynchronizationAttempts) {
    roomSwitch_.synchronizationTimedOut(id);
    return;
  }
  // Re-arming replaces the handle of the timer that is running now, which has already fired.
  scheduleRoomSynchronization(std::move(id), view, attempt + 1);
}

void BrowserSession::sendRoomSwitch(const std::string& id, WebViewId view, std::int64_t now) {
  const auto blocked = [&] { roomSwitch_.returned(id, std::string("blocked"), std::string("changed")); };
  const auto& approval = roomSwitch_.approval();
  const auto& current = companion_.current();
  const auto nonce = nonceOf(view);
  if (!approval || approval->id != id || !current || !slotNavigationFrame_ || !slotNavigationFrameID_ || !nonce ||
      !matchesSlotFrame(*slotNavigationFrame_, approval->game)) {
    blocked();
    return;
  }
  // The command is built for this page, this reader and this profile; anything that moved since
  // the game was found ready sends nothing.
  if (!memberWorkspaceReady() || !isActive(view) || slotNavigationFrame_->frame.view != view ||
      slotNavigationFrameID_ != companion_.sourceFrame()) {
    blocked();
    return;
  }
  const auto script = ReaderBootstrap::roomNavigationRecoverySource(bootstrapConfig(), *nonce, *slotNavigationFrameID_,
                                                                    approval->game, approval->version);
  if (!script) {
    blocked();
    return;
  }
  const Value command{{"id", approval->id},
                      {"nonce", *nonce},
                      {"frameID", *slotNavigationFrameID_},
                      {"game", approval->game},
                      {"version", approval->version},
                      {"current", current->room},
                      {"target", approval->number},
                      {"expiresAt", now + kCommandLifetimeMs}};
  engine_.callAsyncFunction(FrameTarget::of(slotNavigationFrame_->frame), ContentWorld::page(), *script,
                            platform::json::canonical(Value{{"command", command}}),
                            [this, alive = std::weak_ptr<int>(alive_), id, view](const ScriptResult& result) {
                              if (alive.expired()) return;
                              finishRoomSwitchCall(id, view, result);
                            });
  roomSwitchTimer_.cancel();
  scheduleRoomSwitchTick(1);
}

void BrowserSession::finishRoomSwitchCall(const std::string& id, WebViewId view, const ScriptResult& result) {
  const auto& approval = roomSwitch_.approval();
  if (!approval || approval->id != id) return;
  auto batch = changes_.batch();
  // An answer that arrives for a page no longer in view, or through a call that failed, says
  // nothing about what the game did: the outcome stays to be read back.
  if (!engine_.hasWebView(view) || !isActive(view) || slotNavigationOwner_ != view || !result.succeeded) {
    roomSwitch_.transportFailed(id);
    return;
  }
  const auto answer = platform::json::parse(result.json, kMaxAnswerBytes);
  if (!answer) {
    roomSwitch_.returned(id, std::nullopt, std::nullopt);
    return;
  }
  roomSwitch_.returned(id, stringMember(*answer, "state"), stringMember(*answer, "reason"));
}

void BrowserSession::scheduleRoomSwitchTick(int tick) {
  roomSwitchTimer_ = scheduler_.after(kTickMs, [this, alive = std::weak_ptr<int>(alive_), tick] {
    if (alive.expired()) return;
    auto batch = changes_.batch();
    roomSwitch_.tick(clock_.nowMs());
    if (roomSwitch_.busy() && tick < kMaxTicks) scheduleRoomSwitchTick(tick + 1);
  });
}

bool BrowserSession::receiveRoomSwitchEvent(const Value& body, const FrameInfo& frame, WebViewId owner,
                                            const std::string& nonce) {
  if (slotNavigationOwner_ != owner || !memberWorkspaceReady()) return false;
  const auto& approval = roomSwitch_.approval();
  if (!approval || !matchesSlotFrame(frame, approval->game)) return false;
  if (stringMember(body, "nonce") != nonce) return false;
  // The event names the reader frame the switch went through, or none while none is known.
  if (stringMember(body, "frameID") != slotNavigationFrameID_) return false;
  if (stringMember(body, "game") != approval->game || stringMember(body, "version") != approval->version ||
      stringMember(body, "id") != approval->id) {
    return false;
  }
  const auto target = stringMember(body, "target");
  const auto targetRoom = target ? radar::JixRoomSwitchApproval::canonicalNumber(*target) : std::nullopt;
  if (!targetRoom || targetRoom != radar::JixRoomSwitchApproval::canonicalNumber(approval->number)) return false;
  const auto checkedAt = body.find("checkedAt");
  if (checkedAt == body.end() || !checkedAt->is_number()) return false;
  if (!platform::web::reader::isWithinClockSkew(checkedAt->get<double>(), clock_.nowMs())) return false;
  const auto phase = stringMember(body, "phase");
  if (!phase || !oneOf(*phase, kEventPhases)) return false;
  roomSwitch_.event(approval->id, *phase, stringMember(body, "reason"));
  return true;
}

void BrowserSession::suspendRoomNavigation() {
  assertMainThread();
  auto batch = changes_.batch();
  invalidateBusyTableSwitch();
  if (activeWebView_.get() && slotNavigationFrame_) {
    evaluateInActiveFrame(slotNavigationFrame_, std::string(kNavigatorStop));
  }
  if (const auto& approval = roomSwitch_.approval(); approval && roomSwitch_.busy()) {
    roomSwitch_.transportFailed(std::string(approval->id));
  }
}

}  // namespace jix
