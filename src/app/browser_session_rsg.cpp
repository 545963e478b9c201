// The RSG source verification driver: messages of an RSG game frame are read only after the
// provider's public game script for that frame's origin and game matched its expected digest.

#include "app/browser_session.hpp"

namespace jix {

namespace {

constexpr std::string_view kVerifying = "正在核對遊戲版本…";
constexpr std::string_view kNotVerified = "遊戲版本尚未核對，暫停讀取。可按更新輔助重試。";
constexpr std::string_view kOfferArtAgain = "window.__jixSlotSymbolsV1?.offerArtAgain?.()";

}  // namespace

void BrowserSession::verifyRsgSource(WebViewId view, const std::string& origin) {
  assertMainThread();
  const auto profile = rsgPolicy_.profile(urlOf(view), origin);
  if (!profile) return;
  const std::string key = slots::RsgSourcePolicy::verificationKey(origin, profile->game);
  // At most one verification per web view and key; a key that failed waits for the user's retry.
  if (const auto it = verifyingRsgOrigins_.find(view); it != verifyingRsgOrigins_.end() && it->second == key) return;
  if (const auto it = failedRsgOrigins_.find(view); it != failedRsgOrigins_.end() && it->second == key) return;
  auto batch = changes_.batch();
  verifyingRsgOrigins_[view] = key;
  changes_.assign(message_, std::optional<std::string>(kVerifying));
  verifyRsgBundle(origin, profile->game,
                  [this, alive = std::weak_ptr<int>(alive_), view, origin, key, profile = *profile](bool verified) {
                    if (alive.expired()) return;
                    finishRsgVerification(view, origin, key, profile, verified);
                  });
}

void BrowserSession::finishRsgVerification(WebViewId view, const std::string& origin, const std::string& key,
                                           const slots::RsgSourcePolicy::Profile& profile, bool verified) {
  if (!engine_.hasWebView(view)) return;
  // A verification that was replaced or forgotten meanwhile leaves no trace.
  const auto running = verifyingRsgOrigins_.find(view);
  if (running == verifyingRsgOrigins_.end() || running->second != key) return;
  verifyingRsgOrigins_.erase(running);
  // The answer holds only for the page it was asked for: the same game and version, shown now.
  if (!isActive(view) || !isPortalChild(view)) return;
  const auto now = rsgPolicy_.profile(urlOf(view), origin);
  if (!now || !(*now == profile)) return;
  auto batch = changes_.batch();
  if (verified) {
    verifiedRsgOrigins_[view] = key;
    failedRsgOrigins_.erase(view);
    if (message_.get() == kVerifying) changes_.assign(message_, std::optional<std::string>());
    // The symbol reader sends each picture once, and those it sent while the source was being
    // checked were dropped: it is asked for them again.
    evaluate(platform::web::FrameTarget::mainFrame(view), std::string(kOfferArtAgain));
  } else {
    failedRsgOrigins_[view] = key;
    changes_.assign(message_, std::optional<std::string>(kNotVerified));
  }
}

void BrowserSession::verifyRsgBundle(const std::string& origin, const std::string& game,
                                     std::function<void(bool)> done) {
  if (rsgBundleVerifier_) {
    rsgBundleVerifier_(origin, game, std::move(done));
    return;
  }
  // Made on the first verification; it abandons its requests when the session goes.
  if (!rsgVerificationClient_) rsgVerificationClient_ = std::make_unique<platform::HttpClient>(scheduler_);
  (void)slots::RsgSourcePolicy::verifyPublicBundle(rsgPolicy_, *rsgVerificationClient_, scheduler_, origin, game,
                                                   std::move(done));
}

}  // namespace jix
