/*
 * Drives a BrowserSession over FakeEnginePort only through engine events, then checks what the
 * session asked of the engine and what it shows: address, message, dialog and reconnect offer. The
 * fixture helpers build on one another. openPortal opens a page and finishes its load in the
 * active view, openGame asks the engine for a new window from that portal, and loadedUrls and
 * lastScriptRequest read back the session's requests to the engine. Table-driven tests call
 * makeSession before each row. Expected user-facing texts are the string constants below, compared
 * for exact equality with session().message().
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_session.hpp"
#include "app/browser_session_fixture.hpp"
#include "support/room_switches.hpp"

namespace jix::test {
namespace {

using platform::web::EngineCall;
using platform::web::FakeEnginePort;
using platform::web::LoadEvent;
using platform::web::LoadFailure;
using platform::web::MediaCaptureKind;
using platform::web::NavigationAction;
using platform::web::NavigationPolicy;
using platform::web::NavigationTarget;
using platform::web::PermissionDecision;
using platform::web::ScriptDialog;
using platform::web::ScriptResult;
using platform::web::ViewStateField;
using platform::web::WebViewId;

// Messages the session is expected to set, compared verbatim, so any change of wording in the
// session has to be matched here.
const std::string kHttpsOnly = "此瀏覽器支援 HTTPS 網頁。";
const std::string kPortalSuspended = "大廳連線已暫停。";
const std::string kPortalUnavailable = "大廳暫時無法連線。";
const std::string kLoadFailed = "網頁載入失敗，請確認網路或重試。";
const std::string kOneGameWindow = "請先回到大廳，再開啟另一個遊戲。";
const std::string kGameLost = "遊戲連線已中斷，請先回大廳。";

// kGameUrl is the default game-window page. The two t9-legacy addresses are the mobile table page
// that the session rewrites and the desktop page it loads in its place. kMacAgent is the agent
// string the fake page reports.
const std::string kGameUrl = "https://game.example/lobby";
const std::string kT9Mobile = "https://t9-legacy.example/VideoBaccarat/index_Mobile.html?platform=Mobile";
const std::string kT9Desktop = "https://t9-legacy.example/VideoBaccarat/index.html?platform=PC&forcePlatform=true";
const std::string kMacAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15";

// The gesture flag marks the request as user-initiated. The policy table relies on it: a refused
// navigation in some frame is announced only when it came from a click.
NavigationAction navigation(const std::string& url, NavigationTarget target, bool gesture = false) {
  NavigationAction action;
  action.url = url;
  action.target = target;
  action.isUserGesture = gesture;
  return action;
}

NavigationAction newWindow(const std::string& url) { return navigation(url, NavigationTarget::newWindow); }

// Every dialog has the same https origin with port 0. The dialog test expects the session to
// expose only the host of that origin.
ScriptDialog pageDialog(ScriptDialog::Kind kind, const std::string& text, const std::string& defaultText = "") {
  ScriptDialog dialog;
  dialog.kind = kind;
  dialog.message = text;
  dialog.defaultText = defaultText;
  dialog.origin = {"https", "game.example", 0};
  return dialog;
}

// The session over the fake engine, driven only through the engine's events: the portal is
// opened from the address bar, the game window by the portal's page.
class BrowserSessionNavigationTest : public BrowserSessionTest {
 protected:
  // The portal showing `url`, active, after its load finished.
  WebViewId openPortal(const std::string& url = kPortalUrl) {
    // open makes the new view active, so the active view right after it is the portal.
    session().open(url);
    const WebViewId portal = *session().activeWebView();
    finishLoad(portal, url);
    return portal;
  }

  // Sets the address before the events, marking only the url field as changed. The session
  // therefore sees the new URL when it handles started, committed and finished, in that order.
  void finishLoad(WebViewId view, const std::string& url) {
    engine_.setViewState(view, {url, "", 1.0, false}, ViewStateField::url);
    engine_.reportLoad(view, LoadEvent::started);
    engine_.reportLoad(view, LoadEvent::committed);
    engine_.reportLoad(view, LoadEvent::finished);
  }

  // The game window the portal's page opens, showing `url`.
  WebViewId openGame(WebViewId portal, const std::string& url = kGameUrl) {
    // The engine asks the session's delegate for the window, and an invalid id means the session
    // refused. Refusals are tested by calling requestNewWindow directly, so here a refusal is a
    // failure.
    const WebViewId game = engine_.requestNewWindow(portal, newWindow(url));
    EXPECT_TRUE(game.isValid());
    // The address is set with no load events, so no finished load reaches the session for the game
    // window unless a test calls finishLoad.
    if (game.isValid()) engine_.setViewState(game, {url, "", 0.1, true}, ViewStateField::url);
    return game;
  }

  // Keeps call order and skips loads for other views. Tests call clearCalls before the action
  // under test so that earlier loads are not counted.
  std::vector<std::string> loadedUrls(WebViewId view) const {
    std::vector<std::string> urls;
    for (const auto& call : engine_.callsOf(EngineCall::Kind::loadUrl)) {
      if (call.view == view) urls.push_back(call.text);
    }
    return urls;
  }

  // The newest pending script evaluation, or nullopt when none is pending. Tests answer it to
  // resume the session's user-agent query.
  std::optional<std::uint64_t> lastScriptRequest() const {
    const auto requests = engine_.pendingScriptRequests();
    if (requests.empty()) return std::nullopt;
    return requests.back();
  }
};

// Navigation policy ------------------------------------------------------------------------------

TEST_F(BrowserSessionNavigationTest, PolicyAllowsOnlyHttpsAndTheBlankPageAndSaysSoForPagesTheUserWaitsFor) {
  // announced says whether the session should set kHttpsOnly for that request.
  struct Row {
    const char* name;
    NavigationAction action;
    NavigationPolicy expected;
    bool announced;
  };
  // Scheme matching ignores case (HTTPS passes) but needs the exact scheme, so httpsx is refused.
  // about:blank passes only without a fragment. Refusals are announced for main frames and new
  // windows, for some frame only after a click, never for sub-frames and never for an empty URL.
  const Row rows[] = {
      {"https main frame", navigation("https://a.example/", NavigationTarget::mainFrame), NavigationPolicy::allow,
       false},
      {"scheme in capitals", navigation("HTTPS://a.example/", NavigationTarget::someFrame), NavigationPolicy::allow,
       false},
      {"blank page", navigation("about:blank", NavigationTarget::subFrame), NavigationPolicy::allow, false},
      {"blank page with a fragment", navigation("about:blank#x", NavigationTarget::mainFrame), NavigationPolicy::cancel,
       true},
      {"http main frame", navigation("http://a.example/", NavigationTarget::mainFrame), NavigationPolicy::cancel, true},
      {"http new window", navigation("http://a.example/", NavigationTarget::newWindow), NavigationPolicy::cancel, true},
      {"http sub-frame", navigation("http://ads.example/", NavigationTarget::subFrame), NavigationPolicy::cancel,
       false},
      {"data sub-frame", navigation("data:text/html,x", NavigationTarget::subFrame), NavigationPolicy::cancel, false},
      {"http in a frame the page loads by itself", navigation("http://ads.example/", NavigationTarget::someFrame),
       NavigationPolicy::cancel, false},
      {"http in a frame after a click", navigation("http://a.example/", NavigationTarget::someFrame, true),
       NavigationPolicy::cancel, true},
      {"https prefix without colon", navigation("httpsx://a.example/", NavigationTarget::mainFrame),
       NavigationPolicy::cancel, true},
      {"no URL", navigation("", NavigationTarget::mainFrame), NavigationPolicy::cancel, false},
  };
  const WebViewId portal = openPortal();
  for (const auto& row : rows) {
    // Cleared before each row so that a row expecting no message is not credited with the previous
    // row's message.
    session().setMessage(std::nullopt);
    EXPECT_EQ(engine_.requestNavigationPolicy(portal, row.action), row.expected) << row.name;
    EXPECT_EQ(session().message(), row.announced ? std::optional(kHttpsOnly) : std::nullopt) << row.name;
  }
}

TEST_F(BrowserSessionNavigationTest, T9MobileTablePageIsRewrittenOnlyInAGameWindowThePortalOpened) {
  const WebViewId portal = openPortal();
  // In the portal itself it is an ordinary page, also once it shows there.
  EXPECT_EQ(engine_.requestNavigationPolicy(portal, navigation(kT9Mobile, NavigationTarget::someFrame)),
            NavigationPolicy::allow);
  // Committing the mobile page in the portal itself must not start the user-agent query.
  engine_.clearCalls();
  engine_.setViewState(portal, {kT9Mobile, "", 0.5, true}, ViewStateField::url);
  engine_.reportLoad(portal, LoadEvent::committed);
  EXPECT_TRUE(evaluatedScripts().empty());
  // Puts the portal back on kPortalUrl. Whether the game window is rewritten depends on the
  // portal's site, as WindowOfAnotherSiteIsNotRewritten shows.
  engine_.setViewState(portal, {kPortalUrl, "", 1.0, false}, ViewStateField::url);

  // In the game window, a navigation known to be the main frame's is cancelled and rewritten.
  const WebViewId game = openGame(portal);
  engine_.clearCalls();
  // A main-frame navigation to the mobile page is cancelled and replaced by a script that asks the
  // page for its user agent. No load is issued until that script is answered.
  EXPECT_EQ(engine_.requestNavigationPolicy(game, navigation(kT9Mobile, NavigationTarget::mainFrame)),
            NavigationPolicy::cancel);
  EXPECT_EQ(evaluatedScripts(), std::vector<std::string>{"navigator.userAgent"});
  EXPECT_TRUE(loadedUrls(game).empty()) << "nothing loads before the user agent is known";
  // The answer is a quoted string, hence the added quotes. The session sets an edited copy of the
  // reported agent on the game window and then loads kT9Desktop.
  ASSERT_TRUE(engine_.answer(*lastScriptRequest(), ScriptResult::value("\"" + kMacAgent + "\"")));
  EXPECT_EQ(engine_.customUserAgent(game), "Mozilla/5.0 (Macintosh; Intel macOS X 10_15_7) AppleWebKit/605.1.15");
  EXPECT_EQ(loadedUrls(game), std::vector<std::string>{kT9Desktop});
  // The desktop page passes the policy as an ordinary page.
  EXPECT_EQ(engine_.requestNavigationPolicy(game, navigation(kT9Desktop, NavigationTarget::someFrame)),
            NavigationPolicy::allow);
}

// WebKitGTK cannot tell a main-frame navigation from a sub-frame one. The table page in a frame of
// the game window is left to that frame, with whatever query it carries; the window itself is
// rewritten only once its own address, which is always its main frame's, commits to the table page.
TEST_F(BrowserSessionNavigationTest, T9TablePageInASubFrameNeverBecomesALoadOfTheGameWindow) {
  const WebViewId portal = openPortal();
  const WebViewId game = openGame(portal);
  finishLoad(game, kGameUrl);
  engine_.clearCalls();
  // The extra injected=1 parameter shows that a frame keeps whatever query it carries.
  const std::string framed = "https://t9-legacy.example/VideoBaccarat/index_Mobile.html?platform=Mobile&injected=1";
  // Both targets that may be a frame are allowed and trigger no rewrite step.
  for (const auto target : {NavigationTarget::someFrame, NavigationTarget::subFrame}) {
    EXPECT_EQ(engine_.requestNavigationPolicy(game, navigation(framed, target)), NavigationPolicy::allow);
  }
  // These events carry the game window's unchanged kGameUrl address, so no query, load or stop
  // follows.
  engine_.reportLoad(game, LoadEvent::committed);
  engine_.reportLoad(game, LoadEvent::finished);
  EXPECT_TRUE(evaluatedScripts().empty());
  EXPECT_TRUE(loadedUrls(game).empty());
  EXPECT_TRUE(engine_.callsOf(EngineCall::Kind::stopLoading).empty());

  // The window's own move to the table page: allowed, then replaced when it commits.
  EXPECT_EQ(engine_.requestNavigationPolicy(game, navigation(kT9Mobile, NavigationTarget::someFrame)),
            NavigationPolicy::allow);
  // The window's own address is now the table page. Its committed event makes the session stop
  // that load and start the agent query.
  engine_.setViewState(game, {kT9Mobile, "", 0.2, true}, ViewStateField::url);
  engine_.reportLoad(game, LoadEvent::started);
  engine_.reportLoad(game, LoadEvent::committed);
  // Exactly one stop, and it is for the game window.
  ASSERT_EQ(engine_.callsOf(EngineCall::Kind::stopLoading).size(), 1U);
  EXPECT_EQ(engine_.callsOf(EngineCall::Kind::stopLoading).front().view, game);
  EXPECT_EQ(evaluatedScripts(), std::vector<std::string>{"navigator.userAgent"});
  ASSERT_TRUE(engine_.answer(*lastScriptRequest(), ScriptResult::value("\"" + kMacAgent + "\"")));
  EXPECT_EQ(loadedUrls(game), std::vector<std::string>{kT9Desktop});
  // The desktop page commits as itself.
  engine_.setViewState(game, {kT9Desktop, "", 0.2, true}, ViewStateField::url);
  engine_.reportLoad(game, LoadEvent::committed);
  EXPECT_EQ(loadedUrls(game), std::vector<std::string>{kT9Desktop});
}

TEST_F(BrowserSessionNavigationTest, WindowOfAnotherSiteIsNotRewritten) {
  // A portal on another site: its game window's move to the table page passes untouched, and no
  // script runs.
  const WebViewId portal = openPortal("https://elsewhere.example/");
  const WebViewId game = openGame(portal);
  EXPECT_EQ(engine_.requestNavigationPolicy(game, navigation(kT9Mobile, NavigationTarget::mainFrame)),
            NavigationPolicy::allow);
  EXPECT_TRUE(evaluatedScripts().empty());
}

TEST_F(BrowserSessionNavigationTest, DesktopRewriteLoadsWithoutAgentOnAnyOtherAnswerAndNothingOnceTheWindowIsGone) {
  // returnFirst closes the game window before the answer arrives. agent is the custom user agent
  // expected on the game window afterwards.
  struct Row {
    const char* name;
    ScriptResult answer;
    bool returnFirst;
    std::optional<std::string> agent;
    bool loads;
  };
  // For any answer other than an acceptable agent string, no agent is set but the desktop page
  // still loads. Once the window is closed, nothing is set and nothing is loaded.
  const Row rows[] = {
      {"agent without Macintosh", ScriptResult::value("\"Mozilla/5.0 (X11; Linux x86_64)\""), false, std::nullopt,
       true},
      {"answer not a string", ScriptResult::value("42"), false, std::nullopt, true},
      {"evaluation failed", ScriptResult::failure("frame-gone"), false, std::nullopt, true},
      {"game window closed before the answer", ScriptResult::value("\"" + kMacAgent + "\""), true, std::nullopt, false},
  };
  for (const auto& row : rows) {
    // A fresh session for each row, so the previous row's game window and pending script are gone.
    makeSession();
    const WebViewId portal = openPortal();
    const WebViewId game = openGame(portal);
    engine_.clearCalls();
    ASSERT_EQ(engine_.requestNavigationPolicy(game, navigation(kT9Mobile, NavigationTarget::mainFrame)),
              NavigationPolicy::cancel);
    const auto request = lastScriptRequest();
    ASSERT_TRUE(request) << row.name;
    // returnToPortal closes the game window, so the answer arrives for a window that no longer
    // exists.
    if (row.returnFirst) session().returnToPortal();
    engine_.answer(*request, row.answer);
    // Also delivers any answer the fake held back for later, so that every callback has run before
    // the checks.
    engine_.runPostedAnswers();
    EXPECT_EQ(engine_.customUserAgent(game), row.agent) << row.name;
    EXPECT_EQ(loadedUrls(game), row.loads ? std::vector<std::string>{kT9Desktop} : std::vector<std::string>{})
        << row.name;
  }
}

// Load events ------------------------------------------------------------------------------------

TEST_F(BrowserSessionNavigationTest, FinishedLoadShowsTheActivePagesAddressAndRemembersTheRecoverablePortalPage) {
  const WebViewId portal = openPortal("https://portal.example/Categories/Slot?gamePlatformId=3&x=1");
  EXPECT_EQ(session().address(), "https://portal.example/Categories/Slot");
  // A page of another view changes neither the address nor the message.
  const WebViewId game = openGame(portal);
  // Set by hand to detect whether the hidden portal's load changes them.
  session().setAddress("typed");
  session().setMessage("kept");
  finishLoad(portal, "https://portal.example/");
  EXPECT_EQ(session().address(), "typed");
  EXPECT_EQ(session().message(), "kept");
  // A finished load of the active game window shows its address without the query and clears the
  // message.
  finishLoad(game, "https://game.example/table?id=1");
  EXPECT_EQ(session().address(), "https://game.example/table");
  EXPECT_FALSE(session().message());

  // The portal page remembered last is the one reloaded after an outage.
  session().returnToPortal();
  engine_.reportProcessTerminated(portal);
  engine_.clearCalls();
  session().reconnectPortal();
  EXPECT_EQ(loadedUrls(portal), std::vector<std::string>{"https://portal.example/"});
}

TEST_F(BrowserSessionNavigationTest, LoadFailuresOfTheActivePageSayWhatFailed) {
  // failPortal chooses which view's load fails. canReconnect is the expected reconnect offer
  // afterwards.
  struct Row {
    const char* name;
    const char* portalPage;  // the last page the portal finished
    bool gameWindow;
    bool failPortal;
    LoadFailure::Kind kind;
    std::optional<std::string> message;
    bool canReconnect;
  };
  // Cancelled failures say nothing and offer nothing. A failing portal offers reconnection only if
  // its last finished page is a recoverable portal page; otherwise it shows kLoadFailed. A failing
  // game window shows kLoadFailed. A portal that fails while hidden behind the game window is
  // ignored.
  const Row rows[] = {
      {"cancelled load", "https://portal.example/", false, true, LoadFailure::Kind::cancelled, std::nullopt, false},
      {"portal after a portal page", "https://portal.example/", false, true, LoadFailure::Kind::other,
       kPortalUnavailable, true},
      {"portal timed out", "https://portal.example/", false, true, LoadFailure::Kind::timedOut, kPortalUnavailable,
       true},
      {"portal without a recoverable page", "https://elsewhere.example/", false, true, LoadFailure::Kind::other,
       kLoadFailed, false},
      {"game window", "https://portal.example/", true, false, LoadFailure::Kind::other, kLoadFailed, false},
      {"portal behind the game window", "https://portal.example/", true, true, LoadFailure::Kind::other, std::nullopt,
       false},
  };
  for (const auto& row : rows) {
    makeSession();
    const WebViewId portal = openPortal(row.portalPage);
    // Rows without a game window always fail the portal, so the empty id is never reported.
    const WebViewId game = row.gameWindow ? openGame(portal) : WebViewId{};
    session().setMessage(std::nullopt);
    engine_.reportLoadFailure(row.failPortal ? portal : game, {row.kind, true, "failed"});
    EXPECT_EQ(session().message(), row.message) << row.name;
    EXPECT_EQ(session().canReconnectPortal(), row.canReconnect) << row.name;
  }
}

TEST_F(BrowserSessionNavigationTest, PortalThatFailedBehindTheGameWindowIsOfferedForReconnectionOnReturn) {
  const WebViewId portal = openPortal();
  openGame(portal);
  // The hidden portal's failure is ignored. The active game window's failure sets kLoadFailed.
  engine_.reportLoadFailure(portal, {LoadFailure::Kind::other, true, "failed"});
  engine_.reportLoadFailure(*session().activeWebView(), {LoadFailure::Kind::other, false, "failed"});
  EXPECT_EQ(session().message(), kLoadFailed);
  // The portal's own failure was ignored while hidden; its lost process is not.
  engine_.reportProcessTerminated(portal);
  // Returning surfaces the portal's ended process as kPortalSuspended and offers reconnection.
  session().returnToPortal();
  EXPECT_TRUE(session().canReconnectPortal());
  EXPECT_EQ(session().message(), kPortalSuspended);
  // Reconnecting withdraws the offer and clears the message.
  session().reconnectPortal();
  EXPECT_FALSE(session().canReconnectPortal());
  EXPECT_FALSE(session().message());
  // A new navigation of the portal withdraws the offer as well.
  engine_.reportProcessTerminated(portal);
  EXPECT_TRUE(session().canReconnectPortal());
  engine_.reportLoad(portal, LoadEvent::started);
  EXPECT_FALSE(session().canReconnectPortal());
}

TEST_F(BrowserSessionNavigationTest, EndedContentProcessOfTheActivePageIsReportedThroughTheEngine) {
  const WebViewId portal = openPortal();
  // When the active portal's process ends, the portal is suspended and offered for reconnection.
  engine_.reportProcessTerminated(portal);
  EXPECT_EQ(session().message(), kPortalSuspended);
  EXPECT_TRUE(session().canReconnectPortal());
  openGame(portal);
  // For the game window the message is kGameLost, not the portal's.
  engine_.reportProcessTerminated(*session().activeWebView());
  EXPECT_EQ(session().message(), kGameLost);
}

// The game window --------------------------------------------------------------------------------

TEST_F(BrowserSessionNavigationTest, PortalOpensOneGameWindowMadeForItsOwnProcess) {
  const WebViewId portal = openPortal("https://portal.example/Categories/Live");
  const WebViewId game = openGame(portal);
  ASSERT_TRUE(game.isValid());
  // Exactly one related view is made, tied to the portal, and its page may itself open windows.
  const auto made = engine_.callsOf(EngineCall::Kind::createRelatedWebView);
  ASSERT_EQ(made.size(), 1U);
  EXPECT_EQ(made[0].relatedView, portal);
  EXPECT_TRUE(made[0].options.scriptsCanOpenWindows);
  EXPECT_EQ(session().activeWebView(), game);
  EXPECT_TRUE(session().hasGameWindow());
  // Each view gets its own 48-character nonce, and the game window's differs from the portal's.
  EXPECT_EQ(nonceOf(game).size(), 48U);
  EXPECT_NE(nonceOf(game), nonceOf(portal));
  // Two user scripts are installed in the game window.
  EXPECT_EQ(engine_.userScripts(game).size(), 2U);

  // The game window's page cannot open a second one.
  session().setMessage(std::nullopt);
  // The refusal sets kOneGameWindow and creates no second view.
  EXPECT_FALSE(engine_.requestNewWindow(game, newWindow("https://game.example/other")).isValid());
  EXPECT_EQ(session().message(), kOneGameWindow);
  EXPECT_EQ(engine_.callsOf(EngineCall::Kind::createRelatedWebView).size(), 1U);

  // Back at the portal, it may open the next one.
  session().returnToPortal();
  // After returnToPortal has closed the first window, the portal may open a new one.
  EXPECT_TRUE(openGame(portal).isValid());
}

TEST_F(BrowserSessionNavigationTest, NewWindowRequestsThatStayInTheirFrameOrAreNotHttpsAreRefusedSilently) {
  const WebViewId portal = openPortal();
  session().setMessage(std::nullopt);
  // Refused in turn: a target other than a new window, http, a javascript address and an empty
  // URL. Unlike the navigation policy, none of these sets a message.
  const NavigationAction refused[] = {
      navigation("https://game.example/", NavigationTarget::someFrame),
      newWindow("http://game.example/"),
      newWindow("javascript:alert(1)"),
      newWindow(""),
  };
  for (const auto& action : refused) {
    EXPECT_FALSE(engine_.requestNewWindow(portal, action).isValid()) << action.url;
  }
  EXPECT_TRUE(engine_.callsOf(EngineCall::Kind::createRelatedWebView).empty());
  EXPECT_FALSE(session().message());
  EXPECT_FALSE(session().hasGameWindow());
  // about:blank is the one address besides https that may open the window.
  EXPECT_TRUE(engine_.requestNewWindow(portal, newWindow("about:blank")).isValid());
}

TEST_F(BrowserSessionNavigationTest, WindowOpenedWithoutAPortalMakesItsOpenerThePortal) {
  // A bare view that was never opened from the address bar, given a portal address and made
  // active.
  const WebViewId opener = session().makeWebView();
  engine_.setViewState(opener, {kPortalUrl, "", 1.0, false}, ViewStateField::url);
  session().activate(opener);
  const WebViewId game = openGame(opener);
  ASSERT_TRUE(game.isValid());
  // It is a game window of the portal: closing it goes back to the opener.
  engine_.reportWindowClosed(game);
  EXPECT_EQ(session().activeWebView(), opener);
  EXPECT_FALSE(session().hasGameWindow());
}

TEST_F(BrowserSessionNavigationTest, ClosingTheGameWindowReturnsToThePortalAndLetsTheWindowGo) {
  const WebViewId portal = openPortal();
  const WebViewId game = openGame(portal);
  // The room switch is moved to uncertain so that the close can be shown to reset it to idle.
  ASSERT_TRUE(
      RoomSwitches::driveTo(session().roomSwitch(), radar::JixRoomSwitchStore::Phase::uncertain, clock_.nowMs()));
  engine_.reportWindowClosed(portal);  // the hidden portal closing itself changes nothing
  EXPECT_EQ(session().activeWebView(), game);

  engine_.clearCalls();
  // Closing the game window makes the portal active again, restores its display address, and
  // clears the message and the reconnect offer. It also resets the room switch and tears the
  // window down. The first stopLoading, detachDelegate and destroyWebView calls each name the game
  // window.
  engine_.reportWindowClosed(game);
  EXPECT_EQ(session().activeWebView(), portal);
  EXPECT_FALSE(session().hasGameWindow());
  EXPECT_EQ(session().address(), BrowserAddress::display(platform::Url::parse(kPortalUrl)));
  EXPECT_FALSE(session().canReconnectPortal());
  EXPECT_FALSE(session().message());
  EXPECT_EQ(session().roomSwitch().phase(), radar::JixRoomSwitchStore::Phase::idle);
  EXPECT_EQ(engine_.callsOf(EngineCall::Kind::stopLoading).front().view, game);
  EXPECT_EQ(engine_.callsOf(EngineCall::Kind::detachDelegate).front().view, game);
  EXPECT_EQ(engine_.callsOf(EngineCall::Kind::destroyWebView).front().view, game);
  // Only the closed window's reader nonce is dropped.
  EXPECT_FALSE(access().readerNonces().contains(game));
  EXPECT_TRUE(access().readerNonces().contains(portal));
  EXPECT_FALSE(engine_.hasWebView(game));
  // Without a game window there is nothing to return from.
  engine_.clearCalls();
  // With no game window, returnToPortal makes no engine call at all.
  session().returnToPortal();
  EXPECT_TRUE(engine_.calls().empty());
}

TEST_F(BrowserSessionNavigationTest, PortalThatLostItsPageIsSuspendedWhenTheGameWindowCloses) {
  const WebViewId portal = openPortal();
  openGame(portal);
  // The portal's address is emptied while it is hidden, as if it had lost its page, so returning
  // to it suspends it.
  engine_.setViewState(portal, {"", "", 0.0, false}, ViewStateField::url);
  session().returnToPortal();
  EXPECT_TRUE(session().canReconnectPortal());
  EXPECT_EQ(session().message(), kPortalSuspended);
  engine_.clearCalls();
  // Reconnecting loads kPortalUrl, the portal's last finished page.
  session().reconnectPortal();
  EXPECT_EQ(loadedUrls(portal), std::vector<std::string>{kPortalUrl});
  // A finished portal load clears the suspension: the next activation offers nothing.
  finishLoad(portal, kPortalUrl);
  // Closing this second game window finds the portal showing its page, so nothing is offered.
  const WebViewId game = openGame(portal);
  engine_.reportWindowClosed(game);
  EXPECT_FALSE(session().canReconnectPortal());
}

TEST_F(BrowserSessionNavigationTest, ReconnectReloadsOnlyACanonicalPortalPageOfTheShownPortal) {
  struct Row {
    const char* name;
    std::string typed;  // the address the portal was opened with; the load then fails
    bool gameWindow;
    bool reloads;
  };
  // Canonical portal pages reload: kPortalUrl, and a category page with its query kept. An account
  // page, another site, or an open game window reloads nothing.
  const Row rows[] = {
      {"canonical portal page", kPortalUrl, false, true},
      {"category page", "https://portal.example/Categories/Slot?gamePlatformId=3", false, true},
      {"page not in canonical form", "https://portal.example/Account", false, false},
      {"another site", "https://elsewhere.example/", false, false},
      {"game window open", kPortalUrl, true, false},
  };
  for (const auto& row : rows) {
    makeSession();
    // Opened without a finished load, so the typed address is the only page the session knows for
    // the portal.
    session().open(row.typed);
    const WebViewId portal = *session().activeWebView();
    if (row.gameWindow) openGame(portal);
    engine_.clearCalls();
    session().reconnectPortal();
    EXPECT_EQ(loadedUrls(portal), row.reloads ? std::vector<std::string>{row.typed} : std::vector<std::string>{})
        << row.name;
  }
}

// Page dialogs -----------------------------------------------------------------------------------

TEST_F(BrowserSessionNavigationTest, NewDialogCancelsThePendingOneExactlyOnceBeforeItIsShown) {
  const WebViewId portal = openPortal();
  int notices = 0;
  std::vector<FakeEnginePort::ScriptDialogAnswer> firstAnswersAtNotice;
  std::uint64_t first = 0;
  // Counts change notices and records the first dialog's answers at each notice, to show that the
  // answer was given before the notice.
  const auto connection = session().changed.connect([&] {
    ++notices;
    // first stays 0 until the first dialog's id is stored, so notices before that take no
    // snapshot.
    if (first != 0) firstAnswersAtNotice = engine_.scriptDialogAnswers(first);
  });
  first = engine_.runScriptDialog(portal, pageDialog(ScriptDialog::Kind::alert, "one"));
  const auto older = session().dialog();
  ASSERT_TRUE(older);
  EXPECT_EQ(older->message(), "one");
  // origin() is only the host of the dialog's https origin.
  EXPECT_EQ(older->origin(), "game.example");
  EXPECT_TRUE(engine_.scriptDialogAnswers(first).empty()) << "the page waits for the user";

  // The new dialog refuses the first with {false, "", false} before it announces itself, so the
  // snapshot taken at the second notice already holds that refusal.
  const auto second = engine_.runScriptDialog(portal, pageDialog(ScriptDialog::Kind::confirm, "two"));
  ASSERT_TRUE(session().dialog());
  EXPECT_EQ(session().dialog()->message(), "two");
  EXPECT_EQ(session().dialog()->kind(), WebDialog::Kind::confirm);
  const std::vector<FakeEnginePort::ScriptDialogAnswer> refused = {{false, "", false}};
  EXPECT_EQ(firstAnswersAtNotice, refused) << "the older page was answered before the new dialog was announced";
  EXPECT_EQ(notices, 2);

  // The presenter of the old sheet answers late: nothing more reaches that page.
  older->respond(true, "late");
  // The late respond adds nothing to the first page's answers.
  EXPECT_EQ(engine_.scriptDialogAnswers(first), refused);

  // The presenter clears the dialog, then answers it.
  const auto shown = session().dialog();
  // Clearing the dialog first does not stop the held handle from answering, and only its first
  // respond reaches the page.
  session().setDialog(nullptr);
  shown->respond(true, "");
  shown->respond(false, "");
  EXPECT_FALSE(session().dialog());
  EXPECT_EQ(engine_.scriptDialogAnswers(second), (std::vector<FakeEnginePort::ScriptDialogAnswer>{{true, "", false}}));
}

TEST_F(BrowserSessionNavigationTest, PromptKeepsItsDefaultTextAndAnAnsweredDialogIsSimplyReplaced) {
  const WebViewId portal = openPortal();
  const auto prompt = engine_.runScriptDialog(portal, pageDialog(ScriptDialog::Kind::prompt, "name?", "bob"));
  ASSERT_TRUE(session().dialog());
  // initial() carries the prompt's default text.
  EXPECT_EQ(session().dialog()->initial(), "bob");
  session().dialog()->respond(true, "alice");
  // Not cleared by a presenter: the next panel replaces it without a second answer.
  engine_.runScriptDialog(portal, pageDialog(ScriptDialog::Kind::alert, "hi", "ignored"));
  // An alert shows no default text, even when the page supplies one.
  EXPECT_EQ(session().dialog()->initial(), "");
  // The prompt was answered exactly once, with the typed text, and not refused again when it was
  // replaced.
  EXPECT_EQ(engine_.scriptDialogAnswers(prompt),
            (std::vector<FakeEnginePort::ScriptDialogAnswer>{{true, "alice", false}}));
}

TEST_F(BrowserSessionNavigationTest, ClearingWebsiteDataRefusesThePendingPromptOnceAndLetsEveryPageGo) {
  const WebViewId portal = openPortal();
  const WebViewId game = openGame(portal);
  const auto prompt = engine_.runScriptDialog(game, pageDialog(ScriptDialog::Kind::prompt, "name?", "bob"));
  const auto pending = session().dialog();
  engine_.clearCalls();
  // Clearing website data drops the dialog, refuses the prompt and releases both views.
  session().clearWebsiteData();
  EXPECT_FALSE(session().dialog());
  // A later answer from a presenter changes nothing.
  pending->respond(true, "typed");
  EXPECT_EQ(engine_.scriptDialogAnswers(prompt), (std::vector<FakeEnginePort::ScriptDialogAnswer>{{false, "", false}}));
  for (const WebViewId view : {portal, game}) {
    EXPECT_FALSE(engine_.hasWebView(view));
    // Nothing of the let-go pages reaches the session any more.
    EXPECT_EQ(engine_.requestNavigationPolicy(view, navigation("http://a.example/", NavigationTarget::mainFrame)),
              NavigationPolicy::allow);
  }
  // Two detach calls in all name the portal or the game window.
  std::size_t detached = 0;
  for (const auto& call : engine_.callsOf(EngineCall::Kind::detachDelegate)) {
    detached += call.view == portal || call.view == game ? 1 : 0;
  }
  EXPECT_EQ(detached, 2U);
}

TEST_F(BrowserSessionNavigationTest, SessionGoingAwayRefusesItsDialogAndLeavesTheEngineWithoutDelegate) {
  const WebViewId portal = openPortal();
  const auto dialog = engine_.runScriptDialog(portal, pageDialog(ScriptDialog::Kind::confirm, "sure?"));
  [[maybe_unused]] const auto held = session().dialog();  // a presenter still holding it
  // Destroying the session refuses the open confirm, even though a presenter still holds the
  // dialog.
  session_.reset();
  EXPECT_EQ(engine_.scriptDialogAnswers(dialog), (std::vector<FakeEnginePort::ScriptDialogAnswer>{{false, "", false}}));
  // With the session gone, the engine refuses new dialogs by itself and grants no window.
  const auto next = engine_.runScriptDialog(portal, pageDialog(ScriptDialog::Kind::confirm, "again?"));
  EXPECT_EQ(engine_.scriptDialogAnswers(next), (std::vector<FakeEnginePort::ScriptDialogAnswer>{{false, "", false}}));
  EXPECT_EQ(engine_.requestNewWindow(portal, newWindow("https://game.example/")), WebViewId{});
}

TEST_F(BrowserSessionNavigationTest, MediaCaptureIsAlwaysDenied) {
  const WebViewId portal = openPortal();
  // Each capture kind is denied, and no dialog is shown for any of them.
  for (const auto kind : {MediaCaptureKind::camera, MediaCaptureKind::microphone, MediaCaptureKind::cameraAndMicrophone,
                          MediaCaptureKind::display}) {
    EXPECT_EQ(engine_.requestMediaCapture(portal, kind), PermissionDecision::deny);
  }
  EXPECT_FALSE(session().dialog());
}

}  // namespace
}  // namespace jix::test
