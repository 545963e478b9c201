// The navigation and UI side of the session's web views: which navigations may run, what page
// loads do to the published state, the one game window, and page dialogs. Also the two commands
// that move between the portal and the game window.

#include <cctype>
#include <string_view>
#include <utility>

#include "app/browser_session.hpp"

namespace jix {
namespace {

using platform::web::LoadEvent;
using platform::web::LoadFailure;
using platform::web::NavigationAction;
using platform::web::NavigationPolicy;
using platform::web::NavigationTarget;

constexpr std::string_view kHttpsOnly = "此瀏覽器支援 HTTPS 網頁。";
constexpr std::string_view kPortalUnavailable = "大廳暫時無法連線。";
constexpr std::string_view kLoadFailed = "網頁載入失敗，請確認網路或重試。";
constexpr std::string_view kOneGameWindow = "請先回到大廳，再開啟另一個遊戲。";

// A user agent is a short line; the engine answers with it as a JSON string.
constexpr std::size_t kMaxUserAgentReplyBytes = 4096;

// The only pages a web view of the session may show: HTTPS pages, and the empty page the engine
// starts windows and frames with. The scheme is compared case-insensitively, as the engine reads it.
bool isAllowedPage(std::string_view url) {
  if (url == "about:blank") return true;
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  if (scheme.size() != 5) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(scheme[i])) != "https"[i]) return false;
  }
  return true;
}

// Whether a refused navigation is announced. A sub-frame is refused silently, since a page loads
// frames by itself and must not overwrite the status line; a navigation that may be either is
// announced only when the user started it, because then the user is waiting for a page.
bool announcesRefusal(const NavigationAction& action) {
  switch (action.target) {
    case NavigationTarget::newWindow:
    case NavigationTarget::mainFrame: return true;
    case NavigationTarget::subFrame: return false;
    case NavigationTarget::someFrame: return action.isUserGesture;
  }
  return false;
}

}  // namespace

void BrowserSession::setDialog(std::shared_ptr<WebDialog> dialog) {
  assertMainThread();
  changes_.assign(dialog_, std::move(dialog));
}

// Commands ---------------------------------------------------------------------------------------

void BrowserSession::reconnectPortal() {
  assertMainThread();
  if (hasGameWindow_.get() || !portal_ || !isActive(*portal_) || !lastPortalURL_) return;
  // Only a portal page in the canonical form of its recovery URL is reloaded: the remembered page
  // may be any address the user typed.
  const auto recovery = BrowserAddress::portalRecoveryURL(hosts_, platform::Url::parse(*lastPortalURL_));
  if (!recovery || BrowserAddress::text(*recovery) != *lastPortalURL_) return;
  auto batch = changes_.batch();
  changes_.assign(canReconnectPortal_, false);
  suspendedPortal_ = false;
  changes_.assign(message_, std::nullopt);
  engine_.loadUrl(*portal_, *lastPortalURL_);
}

void BrowserSession::returnToPortal() {
  assertMainThread();
  if (!hasGameWindow_.get() || !portal_) return;
  auto batch = changes_.batch();
  roomSwitch_.reset();
  roomSwitchTimer_.cancel();
  slotNavigationOwner_.reset();
  if (!suspendedPortal_ && !urlOf(*portal_)) suspendedPortal_ = true;
  const std::optional<WebViewId> game = activeWebView_.get();
  if (game) {
    portalCreatedChildren_.erase(*game);
    verifiedRsgOrigins_.erase(*game);
    verifyingRsgOrigins_.erase(*game);
    failedRsgOrigins_.erase(*game);
    engine_.stopLoading(*game);
    // Nothing the closing page does from now on reaches the session.
    engine_.detachDelegate(*game);
  }
  changes_.assign(hasGameWindow_, false);
  activate(*portal_);
  // The game window is let go, as nothing shows it any more; the readers were stopped in it by
  // the activation above.
  if (game && *game != *portal_) {
    readerNonces_.erase(*game);
    engine_.destroyWebView(*game);
    abandonT9SwitchOfClosedView();
  }
}

// Navigation policy ------------------------------------------------------------------------------

NavigationPolicy BrowserSession::decideNavigationPolicy(WebViewId view, const NavigationAction& action) {
  assertMainThread();
  if (action.url.empty()) return NavigationPolicy::cancel;
  // The T9 table client in the portal's game window is shown as its desktop page. Only a
  // navigation known to be the main frame's is rewritten here: a sub-frame showing the table page
  // must never turn into a load of the whole window. An engine that cannot tell (WebKitGTK reports
  // every in-view navigation as `someFrame`) has its main-frame loads rewritten when they commit.
  if (action.target == NavigationTarget::mainFrame && rewritesToT9Desktop(view, action.url)) {
    return NavigationPolicy::cancel;
  }
  if (isAllowedPage(action.url)) return NavigationPolicy::allow;
  if (announcesRefusal(action)) setMessage(std::string(kHttpsOnly));
  return NavigationPolicy::cancel;
}

bool BrowserSession::rewritesToT9Desktop(WebViewId view, const std::string& mainFrameURL) {
  if (!isPortalChild(view)) return false;
  const auto url = platform::Url::parse(mainFrameURL);
  if (!url) return false;
  const auto desktop = BrowserAddress::t9DesktopURL(hosts_, *url);
  if (!desktop) return false;
  loadT9Desktop(view, BrowserAddress::text(*desktop));
  return true;
}

void BrowserSession::loadT9Desktop(WebViewId view, const std::string& desktopURL) {
  // The desktop page is served only to a desktop browser, so the page's own user agent is turned
  // into one before the page loads. The answer comes on a later turn: everything is checked again.
  evaluate(platform::web::FrameTarget::mainFrame(view), "navigator.userAgent",
           [this, alive = std::weak_ptr<int>(alive_), view, desktopURL](const platform::web::ScriptResult& result) {
             if (alive.expired()) return;
             if (!engine_.hasWebView(view) || !isActive(view) || !hasGameWindow_.get() || !isPortalChild(view)) {
               return;
             }
             if (result.succeeded) {
               const auto value = platform::json::parse(result.json, kMaxUserAgentReplyBytes);
               if (value && value->is_string()) {
                 if (const auto agent = BrowserAddress::t9DesktopUserAgent(value->get<std::string>())) {
                   engine_.setCustomUserAgent(view, *agent);
                 }
               }
             }
             // Loaded with or without a new user agent: the page decides what it serves.
             engine_.loadUrl(view, desktopURL);
           });
}

// Load events ------------------------------------------------------------------------------------

void BrowserSession::loadChanged(WebViewId view, LoadEvent event) {
  assertMainThread();
  switch (event) {
    case LoadEvent::started: didStartProvisionalNavigation(view); break;
    case LoadEvent::committed:
      // The web view's address is its main frame's: a mobile table page committed there is
      // replaced by the desktop one, whatever the engine said of the navigation's target.
      if (const auto url = urlOf(view); url && rewritesToT9Desktop(view, *url)) engine_.stopLoading(view);
      break;
    case LoadEvent::finished: didFinishNavigation(view); break;
  }
}

void BrowserSession::didFinishNavigation(WebViewId view) {
  auto batch = changes_.batch();
  if (portal_ == view) {
    const auto recovery = BrowserAddress::portalRecoveryURL(hosts_, parsedUrlOf(view));
    lastPortalURL_ = recovery ? std::optional<std::string>(BrowserAddress::text(*recovery)) : std::nullopt;
    suspendedPortal_ = false;
    if (isActive(view)) changes_.assign(canReconnectPortal_, false);
  }
  if (isActive(view)) {
    changes_.assign(address_, BrowserAddress::display(parsedUrlOf(view)));
    changes_.assign(message_, std::nullopt);
  }
}

void BrowserSession::loadFailed(WebViewId view, const LoadFailure& failure) {
  assertMainThread();
  showLoadError(view, failure);
}

void BrowserSession::showLoadError(WebViewId view, const LoadFailure& failure) {
  if (!isActive(view)) return;
  // A newer navigation or a stop replaced the load; nothing failed.
  if (failure.kind == LoadFailure::Kind::cancelled) return;
  auto batch = changes_.batch();
  if (portal_ == view && lastPortalURL_) {
    suspendedPortal_ = true;
    changes_.assign(canReconnectPortal_, !hasGameWindow_.get());
    changes_.assign(message_, std::optional<std::string>(kPortalUnavailable));
    return;
  }
  changes_.assign(message_, std::optional<std::string>(kLoadFailed));
}

void BrowserSession::webContentProcessTerminated(WebViewId view) {
  assertMainThread();
  webContentProcessDidTerminate(view);
}

// Windows ----------------------------------------------------------------------------------------

BrowserSession::WebViewId BrowserSession::makeRelatedWebView(WebViewId opener) {
  // The engine's window must share the opener's web process to load the page's request and keep
  // window.opener; the page may open windows itself, as the portal does.
  const WebViewId view = engine_.createRelatedWebView(opener, {store_, true});
  if (!view.isValid()) return view;
  return prepareWebView(view);
}

BrowserSession::WebViewId BrowserSession::createWebViewForNewWindow(WebViewId opener, const NavigationAction& action) {
  assertMainThread();
  // A link or window.open aimed at a named frame of this page stays in that frame.
  if (action.target != NavigationTarget::newWindow) return {};
  if (action.url.empty() || !isAllowedPage(action.url)) return {};
  auto batch = changes_.batch();
  if (hasGameWindow_.get()) {
    changes_.assign(message_, std::optional<std::string>(kOneGameWindow));
    return {};
  }
  const WebViewId child = makeRelatedWebView(opener);
  if (!child.isValid()) return {};
  if (portal_ == opener) {
    if (urlOf(opener)) {
      const auto openerURL = parsedUrlOf(opener);
      const auto recovery = BrowserAddress::portalRecoveryURL(hosts_, openerURL);
      lastPortalURL_ = recovery ? std::optional<std::string>(BrowserAddress::text(*recovery)) : std::nullopt;
      // Only a window a game portal opened may be rewritten to the desktop table page and feed the
      // game-window readers.
      if (openerURL && BrowserAddress::isGamePortal(hosts_, openerURL->host)) portalCreatedChildren_.insert(child);
    }
  }
  if (!portal_) portal_ = opener;
  changes_.assign(hasGameWindow_, true);
  activate(child);
  return child;
}

void BrowserSession::webViewClosed(WebViewId view) {
  assertMainThread();
  if (isActive(view)) returnToPortal();
}

// Page dialogs and permissions -------------------------------------------------------------------

void BrowserSession::runScriptDialog(WebViewId view, const platform::web::ScriptDialog& dialog,
                                     platform::web::ScriptDialogReply reply) {
  assertMainThread();
  static_cast<void>(view);
  auto batch = changes_.batch();
  // One dialog at a time: the older page gets its negative answer before the new one shows.
  if (const auto pending = dialog_.get(); pending && !pending->completed()) pending->cancel();
  changes_.assign(dialog_, WebDialog::forPage(dialog, std::move(reply)));
}

platform::web::PermissionDecision BrowserSession::decideMediaCapturePermission(WebViewId view,
                                                                               platform::web::MediaCaptureKind kind) {
  static_cast<void>(view);
  static_cast<void>(kind);
  return platform::web::PermissionDecision::deny;
}

}  // namespace jix
