/*
 * Lets tests reach a BrowserSession's private state through a class that holds a reference to one
 * session, which has to be a friend of BrowserSession for this to compile. Each method does one of
 * three things: sets a private field, returns a reference to a private map or optional so a test
 * can read or change it in place, or forwards to a private method. The reference must not outlive
 * the session, so a test that rebuilds its session needs a new access object.
 */
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/browser_session.hpp"

namespace jix {

// Reaches the session's private browser state, which the navigation delegate sets in the running
// program: tests put the session into a state directly instead of replaying page events.
class BrowserSessionTestAccess {
 public:
  // Holds the session by reference and does not own it.
  explicit BrowserSessionTestAccess(BrowserSession& session) : session_(session) {}

  // Goes through the field's own set call, as the session's code does, rather than assigning it.
  void setGameWindow(bool open) { session_.hasGameWindow_.set(open); }
  void setPortal(platform::web::WebViewId view) { session_.portal_ = view; }
  void addPortalChild(platform::web::WebViewId view) { session_.portalCreatedChildren_.insert(view); }
  void setDetectedGame(std::optional<std::string> game) { session_.detectedGame_.set(std::move(game)); }
  // Returned by reference, so erasing an entry removes the nonce the session keeps for that view;
  // after clearWebsiteData the map is expected to be empty.
  std::map<platform::web::WebViewId, std::string>& readerNonces() { return session_.readerNonces_; }
  // Tests insert "origin|game" strings here so that the session takes RSG reports from that view.
  std::map<platform::web::WebViewId, std::string>& verifiedRsgOrigins() { return session_.verifiedRsgOrigins_; }
  std::map<platform::web::WebViewId, std::string>& failedRsgOrigins() { return session_.failedRsgOrigins_; }
  std::optional<platform::web::FrameInfo>& slotNavigationFrame() { return session_.slotNavigationFrame_; }
  std::optional<std::string>& slotNavigationFrameID() { return session_.slotNavigationFrameID_; }
  std::optional<std::string>& slotSymbolOwner() { return session_.slotSymbolOwner_; }
  std::optional<platform::web::WebViewId>& slotNavigationOwner() { return session_.slotNavigationOwner_; }
  std::optional<platform::web::FrameInfo>& roomFrame() { return session_.roomFrame_; }
  std::optional<std::string>& roomNonce() { return session_.roomNonce_; }
  std::optional<platform::web::FrameInfo>& publicAssetFrame() { return session_.publicAssetFrame_; }
  std::optional<platform::web::FrameInfo>& baccaratFrame() { return session_.baccaratFrame_; }
  std::optional<platform::web::FrameInfo>& baccaratVisibleFrame() { return session_.baccaratVisibleFrame_; }
  // Returns a copy of the context the session computes at the time of the call.
  [[nodiscard]] std::optional<radar::JixRoomSwitchContext> roomSwitchContext() const {
    return session_.roomSwitchContext();
  }
  // Replaces the predicate the session uses to decide whether a room switch approval is permitted.
  void setRadarPermits(std::function<bool(const radar::JixRoomSwitchApproval&)> permits) {
    session_.radarPermits_ = std::move(permits);
  }
  [[nodiscard]] bool roomSwitchTickPending() const { return session_.roomSwitchTimer_.pending(); }
  // Only the address is kept, so the queries object must live as long as the session may use it.
  void setT9Queries(T9TableQueries& queries) { session_.t9Queries_ = &queries; }
  void setT9Probe(BrowserSession::T9ProviderProbe probe) { session_.qaT9Probe_ = std::move(probe); }
  void setRsgBundleVerifier(BrowserSession::RsgBundleVerifier verifier) {
    session_.rsgBundleVerifier_ = std::move(verifier);
  }
  baccarat::JixT9QARecoveryPolicy& recoveryPolicy() { return session_.qaT9RecoveryPolicy_; }
  baccarat::JixT9QAVideoRecoveryPolicy& videoRecoveryPolicy() { return session_.qaT9VideoRecoveryPolicy_; }
  // Reports whether the session's table-switch timer still has a tick waiting.
  [[nodiscard]] bool switchTimerPending() const { return session_.qaT9SwitchTimer_.pending(); }
  bool startT9StageQASwitch(const baccarat::BaccaratRadarCandidate& candidate) {
    return session_.startT9StageQASwitch(candidate);
  }
  bool acknowledgeT9StageObserved() { return session_.acknowledgeT9StageObserved(); }
  // How long the session's end waits for the stores' files.
  void setEndWriteBound(std::chrono::milliseconds bound) { session_.endWriteBound_ = bound; }

 private:
  // A reference, so one access object always works on the session it was built with.
  BrowserSession& session_;
};

}  // namespace jix
