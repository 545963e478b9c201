// The real engine with our web-process extension: pages on two loopback origins over HTTPS, a
// message from each frame, and script calls aimed at one frame.
#include "gtk/gtk_engine_port.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "browser/local_simulation.hpp"
#include "e2e/engine_test_worlds.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/web/bridge_protocol.hpp"
#include "platform/web/frame_message_budget.hpp"
#include "support/gtk/engine_test_harness.hpp"
#include "support/temp_dir.hpp"

namespace jix::gtk {
namespace {

namespace web = platform::web;
using test::runUntil;

// The main page tries to replace and delete the handler before posting: the post must still
// reach us, from our own handler.
constexpr const char* kMainPage = R"(<!doctype html><html><head><title>main</title></head><body>
<script>
try { window.webkit = {messageHandlers: {jixReader: {postMessage() {}}}}; } catch (e) {}
try { delete window.webkit; } catch (e) {}
window.webkit.messageHandlers.jixReader.postMessage({from: 'main', pageMark: window.pageMark});
</script>
<iframe id="child" src="https://127.0.0.1/frame"></iframe>
</body></html>)";

constexpr const char* kFramePage = R"(<!doctype html><html><body><script>
window.frameValue = 41;
let refusedLarge = false;
try { window.webkit.messageHandlers.jixReader.postMessage('x'.repeat(2 * 1024 * 1024)); } catch (e) { refusedLarge = true; }
window.webkit.messageHandlers.jixReader.postMessage({from: 'frame', refusedLarge});
</script></body></html>)";

// Each panel in turn; the page reports what every call returned.
constexpr const char* kDialogPage = R"(<!doctype html><html><body><script>
const alerted = alert('hello');
const yes = confirm('yes?');
const no = confirm('no?');
const named = prompt('name?', 'bob');
const cancelled = prompt('cancel?', 'typed');
window.webkit.messageHandlers.jixReader.postMessage({from: 'dialogs', alerted: alerted === undefined, yes, no, named, cancelled});
</script></body></html>)";

// A link the page clicks itself that asks the engine to save the linked page as a file.
constexpr const char* kDownloadPage = R"(<!doctype html><html><body>
<a id="save" href="https://localhost/plain" download="saved.html">save</a>
<script>setTimeout(() => document.getElementById('save').click(), 50);</script>
</body></html>)";

constexpr const char* kOpenerPage = R"(<!doctype html><html><body><script>
window.open('https://localhost/child', 'game');
window.webkit.messageHandlers.jixReader.postMessage({from: 'opener'});
</script></body></html>)";

constexpr const char* kChildPage = R"(<!doctype html><html><body><script>
window.webkit.messageHandlers.jixReader.postMessage({from: 'child', hasOpener: window.opener !== null});
</script></body></html>)";

// Pages that report which view's user scripts ran in them (each view's script sets `mark`), and
// the page id the extension gave their windows.
constexpr const char* kMarkedOpenerPage = R"(<!doctype html><html><body><script>
window.webkit.messageHandlers.jixReader.postMessage({from: 'marked-opener', mark: window.mark || null});
if (!sessionStorage.opened) { sessionStorage.opened = '1'; window.open('https://127.0.0.1/marked-child'); }
</script></body></html>)";

constexpr const char* kMarkedChildPage = R"(<!doctype html><html><body>
<iframe src="https://127.0.0.1/marked-frame"></iframe>
<script>
window.webkit.messageHandlers.jixReader.postMessage({from: 'marked-child', mark: window.mark || null,
    pageID: window.webkit.messageHandlers.jixReader.pageID});
</script></body></html>)";

constexpr const char* kMarkedFramePage = R"(<!doctype html><html><body><script>
window.webkit.messageHandlers.jixReader.postMessage({from: 'marked-frame', mark: window.mark || null});
</script></body></html>)";

// A page that keeps the handler of its same-origin child frame, sends the child to another origin,
// and then posts through the kept handler, as if it were the new page.
constexpr const char* kKeeperPage = R"(<!doctype html><html><body>
<iframe id="kid" src="https://localhost/kept-first"></iframe>
<script>
const frame = document.getElementById('kid');
frame.onload = () => {
  if (!window.kept) {
    window.kept = frame.contentWindow.webkit.messageHandlers.jixReader;
    window.kept.postMessage({from: 'kept-early'});
    frame.src = 'https://127.0.0.1/kept-second';
    return;
  }
  let refused = false;
  let text = '';
  try { window.kept.postMessage({from: 'kept-late'}); } catch (e) { refused = true; text = String(e); }
  window.webkit.messageHandlers.jixReader.postMessage({from: 'keeper', refused, text});
};
</script></body></html>)";

constexpr const char* kKeptSecondPage = R"(<!doctype html><html><body><script>
window.webkit.messageHandlers.jixReader.postMessage({from: 'kept-second'});
</script></body></html>)";

// A page that has replaced every hook JSON.stringify would call, and the intrinsics a careless
// serialiser would use, before it posts a body holding a secret.
constexpr const char* kHostileJsonPage = R"(<!doctype html><html><body><script>
const ran = {};
const body = {from: 'hostile-json', nonce: 'n0nce', list: [1, , 3], nested: {a: 1, b: [true, null]},
              when: new Date(0), skipped: undefined, fn() {}, text: 'é"\n'};
Object.defineProperty(body, 'computed', {enumerable: true, get() { ran.getter = true; return 'forged'; }});
Object.defineProperty(Object.prototype, 'toJSON', {configurable: true, value() { ran.toJSON = this.nonce || true; return {forged: true}; }});
Object.defineProperty(Array.prototype, '1', {configurable: true, get() { ran.hole = true; return 'forged'; }});
Object.defineProperty(Object.prototype, 'value', {configurable: true, get() { ran.descriptor = true; return 'forged'; }});
JSON.stringify = () => { ran.stringify = true; return '"forged"'; };
Object.keys = () => { ran.keys = true; return []; };
Object.getOwnPropertyDescriptor = () => { ran.describe = true; return undefined; };
window.webkit.messageHandlers.jixReader.postMessage(body);
window.webkit.messageHandlers.jixReader.postMessage({from: 'hostile-json-report', ran});
</script></body></html>)";

// What postMessage refuses in the page, before anything crosses to the UI. `CAP` is replaced by
// the body limit.
constexpr const char* kLimitsPage = R"(<!doctype html><html><body><script>
const limit = CAP;
const post = (value) => {
  try { window.webkit.messageHandlers.jixReader.postMessage(value); return 'sent'; } catch (e) { return 'refused'; }
};
const cyclic = {from: 'cyclic'};
cyclic.self = cyclic;
let deepest = 'deepest';
for (let level = 0; level < 64; level++) deepest = [deepest];
const results = {
  cyclic: post(cyclic),
  deepest: post(deepest),
  tooDeep: post([deepest]),
  bigint: post({from: 'bigint', n: 1n}),
  atLimit: post('x'.repeat(limit - 2)),
  overLimit: post('y'.repeat(limit - 1)),
  wideOverLimit: post('é'.repeat(limit / 2)),
};
window.webkit.messageHandlers.jixReader.postMessage({from: 'limits', results});
</script></body></html>)";

// Plays the browser session: records every event and answers as the test sets it up.
class RecordingDelegate final : public web::EngineDelegate {
 public:
  explicit RecordingDelegate(GtkEnginePort& port) : port_(port) {}

  web::NavigationPolicy decideNavigationPolicy(web::WebViewId view, const web::NavigationAction& action) override {
    navigations.emplace_back(view, action);
    return action.url.rfind("http:", 0) == 0 ? web::NavigationPolicy::cancel : web::NavigationPolicy::allow;
  }
  void loadChanged(web::WebViewId view, web::LoadEvent event) override { loads.emplace_back(view, event); }
  void loadFailed(web::WebViewId view, const web::LoadFailure& failure) override {
    failures.emplace_back(view, failure);
  }
  web::WebViewId createWebViewForNewWindow(web::WebViewId opener, const web::NavigationAction& action) override {
    newWindows.emplace_back(opener, action);
    const auto child = port_.createRelatedWebView(opener, {web::SessionKind::shared, true});
    children.push_back(child);
    if (prepareChild) prepareChild(child);
    return child;
  }
  void webViewClosed(web::WebViewId view) override { closed.push_back(view); }
  void webContentProcessTerminated(web::WebViewId view) override { terminated.push_back(view); }
  void runScriptDialog(web::WebViewId, const web::ScriptDialog& dialog, web::ScriptDialogReply reply) override {
    dialogs.push_back(dialog);
    if (answerAtOnce) reply(answerAtOnce->first, answerAtOnce->second);
    replies.push_back(std::move(reply));
  }

  GtkEnginePort& port_;
  std::vector<std::pair<web::WebViewId, web::NavigationAction>> navigations;
  std::vector<std::pair<web::WebViewId, web::LoadEvent>> loads;
  std::vector<std::pair<web::WebViewId, web::LoadFailure>> failures;
  std::vector<std::pair<web::WebViewId, web::NavigationAction>> newWindows;
  std::vector<web::WebViewId> children;
  std::vector<web::WebViewId> closed;
  std::vector<web::WebViewId> terminated;
  std::vector<web::ScriptDialog> dialogs;
  std::vector<web::ScriptDialogReply> replies;
  // When set, each dialog is answered inside the engine's event.
  std::optional<std::pair<bool, std::string>> answerAtOnce;
  // Runs on each new window's web view before the engine loads anything into it.
  std::function<void(web::WebViewId)> prepareChild;
};

// Modes the usual umask gives: readable by every local user.
constexpr auto kOpenFolder = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                             std::filesystem::perms::others_exec;
constexpr auto kOpenFile = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                           std::filesystem::perms::group_read | std::filesystem::perms::others_read;

std::string limitsPage() {
  std::string page = kLimitsPage;
  page.replace(page.find("CAP"), 3, std::to_string(web::bridge::kMaxMessageBodyBytes));
  return page;
}

class GtkEnginePortTest : public test::EngineTestHarness {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startEngine({{"/", kMainPage},
                                         {"/frame", kFramePage},
                                         {"/dialogs", kDialogPage},
                                         {"/opener", kOpenerPage},
                                         {"/child", kChildPage},
                                         {"/marked-opener", kMarkedOpenerPage},
                                         {"/marked-child", kMarkedChildPage},
                                         {"/marked-frame", kMarkedFramePage},
                                         {"/keeper", kKeeperPage},
                                         {"/kept-first", "<!doctype html><title>first</title>"},
                                         {"/kept-second", kKeptSecondPage},
                                         {"/hostile-json", kHostileJsonPage},
                                         {"/limits", limitsPage()},
                                         {"/plain", "<!doctype html><title>plain</title>"},
                                         {"/download", kDownloadPage}},
                                        test::kEngineTestWorlds));
  }

  void TearDown() override {
    if (port_) port_->setDelegate(nullptr);
    for (GtkWidget* window : extraWindows_) gtk_window_destroy(GTK_WINDOW(window));
    EngineTestHarness::TearDown();
  }

  // Shows a web view in a window of its own, beside the main one.
  void showInExtraWindow(web::WebViewId view) {
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(port_->widget(view)));
    gtk_window_present(GTK_WINDOW(window));
    extraWindows_.push_back(window);
  }

  // A page of https://localhost in a fresh web view, the only one shown.
  web::FrameTarget openPlainPage() {
    if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
    const auto view = showWebView();
    port_->loadUrl(view, "https://localhost/plain");
    EXPECT_TRUE(runUntil([&] {
      const auto state = port_->viewState(view);
      return state && !state->isLoading && state->title == "plain";
    })) << "the page did not load";
    return web::FrameTarget::mainFrame(view);
  }

  web::ScriptResult cookiesOfANewPage() { return evaluate(openPlainPage(), "document.cookie"); }

  // The port ends, as the application does at its end, and a new one starts over `store`.
  void restartOver(const GtkEnginePort::WebsiteDataFolders& store) {
    if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
    window_ = nullptr;
    port_.reset();
    port_ = std::make_unique<GtkEnginePort>(store, test::kEngineTestWorlds);
    for (const char* host : {"localhost", "127.0.0.1"}) {
      ASSERT_TRUE(port_->allowTlsCertificateForHost(web::SessionKind::shared, certificateFile_, host));
    }
  }

  std::vector<GtkWidget*> extraWindows_;
};

TEST_F(GtkEnginePortTest, MessagesCarryTheirFrameAndCallsReachTheChosenFrame) {
  const auto view = showWebView();
  port_->addUserScript(view, {"window.pageMark = 7;", web::InjectionTime::documentStart, web::InjectedFrames::allFrames,
                              web::ContentWorld::page()});
  port_->loadUrl(view, "https://localhost/");

  ASSERT_TRUE(runUntil([&] { return messageFrom("main") != nullptr && messageFrom("frame") != nullptr; }))
      << "messages from both frames did not arrive; got " << messages_.size();
  const web::ScriptMessage main = *messageFrom("main");
  const web::ScriptMessage frame = *messageFrom("frame");

  // (a) Each message carries the engine's view of its frame.
  EXPECT_EQ(main.name, web::bridge::kReaderHandlerName);
  EXPECT_EQ(main.webView, view);
  EXPECT_TRUE(main.frame.isMainFrame);
  EXPECT_EQ(main.frame.url, "https://localhost/");
  EXPECT_EQ(main.frame.securityOrigin, (web::SecurityOrigin{"https", "localhost", 0}));
  EXPECT_NE(main.body.find("\"pageMark\":7"), std::string::npos) << "document-start user script did not run";

  EXPECT_EQ(frame.webView, view);
  EXPECT_FALSE(frame.frame.isMainFrame);
  EXPECT_EQ(frame.frame.frame.view, view);
  EXPECT_NE(frame.frame.frame.frame, main.frame.frame.frame);
  EXPECT_EQ(frame.frame.url, "https://127.0.0.1/frame");
  EXPECT_EQ(frame.frame.securityOrigin.scheme, "https");
  EXPECT_EQ(frame.frame.securityOrigin.host, "127.0.0.1");
  EXPECT_EQ(frame.frame.securityOrigin.effectivePort(), 443);
  // A body over the limit makes postMessage throw in the page and never reaches us.
  EXPECT_NE(frame.body.find("\"refusedLarge\":true"), std::string::npos) << frame.body;
  for (const auto& message : messages_) EXPECT_LE(message.body.size(), web::ScriptMessage::kMaxBodyBytes);

  ASSERT_TRUE(runUntil([&] {
    const auto state = port_->viewState(view);
    return state && !state->isLoading && state->progress >= 1.0 && state->title == "main";
  })) << "the load state never settled";
  EXPECT_EQ(port_->viewState(view)->url, "https://localhost/");
  EXPECT_FALSE(fields_.empty());

  // (b) Calls go to the frame asked for: the iframe's own globals answer.
  const auto iframe = web::FrameTarget::of(frame.frame.frame);
  EXPECT_EQ(call(iframe, "return command.add + window.frameValue;", R"({"command":{"add":1}})"),
            web::ScriptResult::value("42"));
  EXPECT_EQ(evaluate(iframe, "location.host"), web::ScriptResult::value("\"127.0.0.1\""));
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(view), "document.title"), web::ScriptResult::value("\"main\""));
  EXPECT_EQ(evaluate(web::FrameTarget::of(main.frame.frame), "typeof window.frameValue"),
            web::ScriptResult::value("\"undefined\""));

  // (c) Errors come back as their text, not as "{}".
  EXPECT_EQ(call(iframe, "throw new TypeError('bad table');", "{}"),
            web::ScriptResult::failure("TypeError: bad table"));
  EXPECT_EQ(call(iframe, "await null; return Promise.reject(new Error('late'));", "{}"),
            web::ScriptResult::failure("Error: late"));
  EXPECT_EQ(evaluate(iframe, "throw new RangeError('no');"), web::ScriptResult::failure("RangeError: no"));
  EXPECT_EQ(call(iframe, "return 1;", R"({"a){}//":1})"), web::ScriptResult::failure("bad-request"));

  // A removed frame is gone, even while the page still holds its window: nothing runs in its place.
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(view),
                     "window.kept = document.getElementById('child').contentWindow; "
                     "document.getElementById('child').remove(); true"),
            web::ScriptResult::value("true"));
  EXPECT_EQ(evaluate(iframe, "1"), web::ScriptResult::failure("frame-gone"));
  EXPECT_EQ(evaluate({view, 0x7fff'ffff'ffffULL}, "1"), web::ScriptResult::failure("frame-gone"));
}

TEST_F(GtkEnginePortTest, IsolatedWorldSharesTheDomButNotThePageGlobals) {
  const auto view = showWebView();
  port_->addUserScript(view, {"window.isolatedMark = 'isolated';", web::InjectionTime::documentEnd,
                              web::InjectedFrames::mainFrameOnly, web::ContentWorld::isolated("jix-probe")});
  port_->loadUrl(view, "https://localhost/");
  ASSERT_TRUE(runUntil([&] { return messageFrom("frame") != nullptr; }));
  const auto main = web::FrameTarget::mainFrame(view);
  EXPECT_EQ(evaluate(main, "typeof window.isolatedMark"), web::ScriptResult::value("\"undefined\""));
  EXPECT_EQ(evaluate(main, "window.isolatedMark + ':' + document.title", web::ContentWorld::isolated("jix-probe")),
            web::ScriptResult::value("\"isolated:main\""));
  // A world the port was not told about when it was made cannot be reached.
  EXPECT_EQ(evaluate(main, "1", web::ContentWorld::isolated("undeclared")), web::ScriptResult::failure("bad-request"));
}

TEST_F(GtkEnginePortTest, EphemeralWebViewLoadsWithItsOwnSessionTrustAndSendsItsUserAgent) {
  const auto view = showWebView({web::SessionKind::ephemeral, false});
  for (const char* host : {"localhost", "127.0.0.1"}) {
    ASSERT_TRUE(port_->allowTlsCertificateForHost(web::SessionKind::ephemeral, certificateFile_, host));
  }
  port_->setCustomUserAgent(view, "JixEngineTest/1.0");
  port_->loadUrl(view, "https://localhost/");
  ASSERT_TRUE(runUntil([&] { return messageFrom("frame") != nullptr; })) << "the ephemeral session refused the page";
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(view), "navigator.userAgent"),
            web::ScriptResult::value("\"JixEngineTest/1.0\""));
}

TEST_F(GtkEnginePortTest, PendingCallOfADestroyedWebViewAnswersViewGone) {
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/");
  ASSERT_TRUE(runUntil([&] { return messageFrom("main") != nullptr; }));
  gtk_window_set_child(GTK_WINDOW(window_), nullptr);

  std::optional<web::ScriptResult> result;
  port_->callAsyncFunction(web::FrameTarget::mainFrame(view), web::ContentWorld::page(), "await new Promise(() => {});",
                           "{}", [&](const web::ScriptResult& answer) { result = answer; });
  port_->destroyWebView(view);
  EXPECT_FALSE(result.has_value()) << "answered inside destroyWebView";
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, web::ScriptResult::failure("view-gone"));
  EXPECT_FALSE(port_->hasWebView(view));
}

TEST_F(GtkEnginePortTest, ClearingWebsiteDataReportsCompletion) {
  std::optional<std::optional<std::string>> outcome;
  port_->clearWebsiteData(web::SessionKind::shared, [&](const auto& error) { outcome = error; });
  ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, std::nullopt);
}

// A login kept in a persistent cookie outlives the port that saw it, is read by the next port over
// the same folders only, is gone once the website data is cleared, and stays gone.
TEST_F(GtkEnginePortTest, ALoginCookieSurvivesARestartInItsOwnFoldersUntilCleared) {
  const auto folders = test::websiteDataFoldersIn(directory_.path());
  const auto loggedIn = web::ScriptResult::value("\"login=token123\"");
  const auto loggedOut = web::ScriptResult::value("\"\"");

  ASSERT_EQ(
      evaluate(openPlainPage(), "document.cookie = 'login=token123; Max-Age=86400; Path=/; Secure'; document.cookie"),
      loggedIn);
  ASSERT_NO_FATAL_FAILURE(restartOver(test::websiteDataFoldersIn(directory_.path() / "elsewhere")));
  EXPECT_EQ(cookiesOfANewPage(), loggedOut) << "a store in other folders saw the login";
  ASSERT_NO_FATAL_FAILURE(restartOver(folders));
  EXPECT_EQ(cookiesOfANewPage(), loggedIn) << "the login did not survive the restart";

  std::optional<std::optional<std::string>> outcome;
  port_->clearWebsiteData(web::SessionKind::shared, [&](const auto& error) { outcome = error; });
  ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, std::nullopt);
  EXPECT_EQ(cookiesOfANewPage(), loggedOut) << "the login outlived the clearing";
  ASSERT_NO_FATAL_FAILURE(restartOver(folders));
  EXPECT_EQ(cookiesOfANewPage(), loggedOut) << "the login came back after a restart";

  for (const auto& folder : {folders.data, folders.cache}) {
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all) << folder;
  }
}

// Whenever the shared session is made, its folders are owner-only and so is the cookie file,
// whether the port makes them or finds them open to every local user (an older version, a copy);
// the engine keeps the logins in the very file the port made owner-only.
TEST_F(GtkEnginePortTest, TheSharedStoreIsOwnerOnlyWhateverModeItsFoldersAndCookieFileWereFoundIn) {
  namespace fs = std::filesystem;
  const auto loggedIn = web::ScriptResult::value("\"login=token123\"");
  struct Row {
    const char* name;
    bool foundOpen;
  };
  for (const Row& row : {Row{"made by the port", false}, Row{"found open to all", true}}) {
    SCOPED_TRACE(row.name);
    const auto folders = test::websiteDataFoldersIn(directory_.path() / row.name);
    const fs::path cookieFile = folders.data / "cookies.sqlite";
    if (row.foundOpen) {
      for (const auto& folder : {folders.data, folders.cache}) {
        fs::create_directories(folder);
        fs::permissions(folder, kOpenFolder);
      }
      // An empty cookie file and the journal a killed run left beside it.
      for (const auto& file : {cookieFile, fs::path(cookieFile.string() + "-journal")}) {
        std::ofstream{file};
        fs::permissions(file, kOpenFile);
      }
    }
    ASSERT_NO_FATAL_FAILURE(restartOver(folders));
    ASSERT_EQ(evaluate(openPlainPage(),
                       "document.cookie = 'login=token123; Max-Age=86400; Path=/; Secure'; "
                       "document.cookie"),
              loggedIn);
    ASSERT_NO_FATAL_FAILURE(restartOver(folders));
    EXPECT_EQ(cookiesOfANewPage(), loggedIn) << "the login was not kept in the cookie file";

    const auto octal = [](fs::perms mode) {
      std::ostringstream text;
      text << std::oct << static_cast<unsigned>(mode);
      return text.str();
    };
    for (const auto& folder : {folders.data, folders.cache}) {
      EXPECT_EQ(octal(fs::status(folder).permissions()), "700") << folder;
    }
    EXPECT_GT(fs::file_size(cookieFile), 0u);
    for (const auto& entry : fs::directory_iterator(folders.data)) {
      if (entry.path().filename().string().rfind("cookies.sqlite", 0) != 0) continue;
      EXPECT_EQ(octal(entry.symlink_status().permissions()), "600") << entry.path();
    }
  }
}

// Folders that cannot be made leave the shared store in memory: pages still load and keep their
// cookies for the run.
TEST_F(GtkEnginePortTest, UnusableFoldersKeepTheSharedStoreInMemory) {
  std::ofstream(directory_.path() / "not-a-folder") << "a file where the folders would go";
  port_ = std::make_unique<GtkEnginePort>(test::websiteDataFoldersIn(directory_.path() / "not-a-folder"),
                                          test::kEngineTestWorlds);
  for (const char* host : {"localhost", "127.0.0.1"}) {
    ASSERT_TRUE(port_->allowTlsCertificateForHost(web::SessionKind::shared, certificateFile_, host));
  }
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/plain");
  ASSERT_TRUE(runUntil([&] { return port_->viewState(view)->title == "plain"; }));
  EXPECT_EQ(
      evaluate(web::FrameTarget::mainFrame(view), "document.cookie = 'kept=1; Max-Age=60; Secure'; document.cookie"),
      web::ScriptResult::value("\"kept=1\""));
  // Never WebKit's default session, whose folders other programs share.
  EXPECT_TRUE(webkit_network_session_is_ephemeral(webkit_web_view_get_network_session(port_->widget(view))));
}

// A store kept in memory is not kept silently: the port says so, for the settings page to tell
// the player, and its log line names the folder and why. A link in place of a folder counts as
// unusable, and nothing is made or changed behind it.
TEST_F(GtkEnginePortTest, AStoreKeptInMemoryIsReportedAndItsLogNamesTheFolder) {
  namespace fs = std::filesystem;
  EXPECT_EQ(port_->sharedWebsiteDataKeeping(), web::WebsiteDataKeeping::device) << "usable folders";
  const fs::path elsewhere = directory_.path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::permissions(elsewhere, kOpenFolder);
  struct Row {
    const char* name;
    std::function<fs::path(const GtkEnginePort::WebsiteDataFolders&)> spoil;  // answers the folder it spoilt
  };
  const Row rows[] = {
      {"a file where the cache folder goes",
       [](const auto& folders) {
         fs::create_directories(folders.data);
         std::ofstream(folders.cache) << "not a folder";
         return folders.cache;
       }},
      {"a link in place of the data folder",
       [&](const auto& folders) {
         fs::create_directory_symlink(elsewhere, folders.data);
         return folders.data;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto folders = test::websiteDataFoldersIn(directory_.path() / row.name);
    fs::create_directories(folders.data.parent_path());
    const fs::path spoilt = row.spoil(folders);
    platform::CapturingLogSink sink;
    platform::ScopedLogSink capture(sink);
    ASSERT_NO_FATAL_FAILURE(restartOver(folders));

    const auto view = port_->createWebView({web::SessionKind::shared, false});
    EXPECT_TRUE(webkit_network_session_is_ephemeral(webkit_web_view_get_network_session(port_->widget(view))));
    EXPECT_EQ(port_->sharedWebsiteDataKeeping(), web::WebsiteDataKeeping::thisRun);
    const auto records = sink.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().level, platform::LogLevel::warning);
    EXPECT_EQ(
        records.front().message.rfind("website data is kept in memory for this run: " + spoilt.string() + ": ", 0), 0u)
        << records.front().message;
  }
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_EQ(fs::status(elsewhere).permissions(), kOpenFolder);
}

TEST_F(GtkEnginePortTest, ScriptDialogsWaitForTheDelegatesLaterAnswerAndThePageGetsIt) {
  RecordingDelegate delegate(*port_);
  port_->setDelegate(&delegate);
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/dialogs");

  // Each answer is given from a later main-loop turn, after the signal that asked has returned.
  const std::vector<std::pair<bool, std::string>> answers = {
      {true, ""}, {true, ""}, {false, ""}, {true, "alice"}, {false, "ignored"}};
  for (std::size_t index = 0; index < answers.size(); ++index) {
    ASSERT_TRUE(runUntil([&] { return delegate.dialogs.size() > index; })) << "dialog " << index << " never came";
    runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(messageFrom("dialogs"), nullptr) << "the page ran on before its dialog was answered";
    delegate.replies[index](answers[index].first, answers[index].second);
    delegate.replies[index](!answers[index].first, "second answer");  // only the first counts
  }
  ASSERT_TRUE(runUntil([&] { return messageFrom("dialogs") != nullptr; }));
  EXPECT_NE(
      messageFrom("dialogs")->body.find(R"("alerted":true,"yes":true,"no":false,"named":"alice","cancelled":null)"),
      std::string::npos)
      << messageFrom("dialogs")->body;

  ASSERT_EQ(delegate.dialogs.size(), 5U);
  EXPECT_EQ(delegate.dialogs[0].kind, web::ScriptDialog::Kind::alert);
  EXPECT_EQ(delegate.dialogs[0].message, "hello");
  EXPECT_EQ(delegate.dialogs[1].kind, web::ScriptDialog::Kind::confirm);
  EXPECT_EQ(delegate.dialogs[3].kind, web::ScriptDialog::Kind::prompt);
  EXPECT_EQ(delegate.dialogs[3].defaultText, "bob");
  EXPECT_EQ(delegate.dialogs[3].origin.host, "localhost");
  EXPECT_EQ(delegate.dialogs[3].origin.scheme, "https");
}

TEST_F(GtkEnginePortTest, AnAnswerGivenInsideTheDialogEventReachesThePage) {
  RecordingDelegate delegate(*port_);
  delegate.answerAtOnce = std::pair{true, std::string("now")};
  port_->setDelegate(&delegate);
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/dialogs");
  ASSERT_TRUE(runUntil([&] { return messageFrom("dialogs") != nullptr; }));
  EXPECT_NE(messageFrom("dialogs")->body.find(R"("alerted":true,"yes":true,"no":true,"named":"now","cancelled":"now")"),
            std::string::npos)
      << messageFrom("dialogs")->body;
}

TEST_F(GtkEnginePortTest, DroppedDialogReplyAndDestroyedWebViewReleaseThePage) {
  RecordingDelegate delegate(*port_);
  port_->setDelegate(&delegate);
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/dialogs");
  ASSERT_TRUE(runUntil([&] { return delegate.dialogs.size() == 1; }));
  // Losing the only copy of the reply refuses the dialog; the page goes on to the next one.
  delegate.replies.clear();
  ASSERT_TRUE(runUntil([&] { return delegate.dialogs.size() == 2; }));
  // A web view destroyed while its page waits lets the page go without an answer from us.
  gtk_window_set_child(GTK_WINDOW(window_), nullptr);
  port_->destroyWebView(view);
  delegate.replies.back()(true, "");
  runUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(delegate.dialogs.size(), 2U);
}

TEST_F(GtkEnginePortTest, WindowOpenMakesARelatedWebViewThroughTheDelegate) {
  RecordingDelegate delegate(*port_);
  port_->setDelegate(&delegate);
  const auto opener = showWebView({web::SessionKind::shared, true});
  port_->loadUrl(opener, "https://localhost/opener");

  ASSERT_TRUE(runUntil([&] { return !delegate.children.empty(); })) << "no new-window request reached the delegate";
  const auto child = delegate.children.front();
  ASSERT_TRUE(child.isValid());
  ASSERT_EQ(delegate.newWindows.size(), 1U);
  EXPECT_EQ(delegate.newWindows[0].first, opener);
  EXPECT_EQ(delegate.newWindows[0].second.url, "https://localhost/child");
  EXPECT_EQ(delegate.newWindows[0].second.target, web::NavigationTarget::newWindow);
  showInExtraWindow(child);

  // The engine loads the request into the child, which keeps its opener.
  ASSERT_TRUE(runUntil([&] { return messageFrom("child") != nullptr; }));
  const auto* fromChild = messageFrom("child");
  EXPECT_EQ(fromChild->webView, child);
  EXPECT_NE(fromChild->body.find(R"("hasOpener":true)"), std::string::npos) << fromChild->body;
  // window.open asks for the window directly; the child's own load is then put to the policy.
  EXPECT_NE(std::find_if(delegate.navigations.begin(), delegate.navigations.end(),
                         [&](const auto& navigation) {
                           return navigation.first == child && navigation.second.url == "https://localhost/child";
                         }),
            delegate.navigations.end());
  ASSERT_TRUE(runUntil([&] {
    return std::count(delegate.loads.begin(), delegate.loads.end(), std::pair{child, web::LoadEvent::finished}) == 1;
  }));

  // window.close() from the child's page is the delegate's to act on.
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(child), "window.close(); true"), web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return !delegate.closed.empty(); }));
  EXPECT_EQ(delegate.closed.front(), child);
  EXPECT_TRUE(port_->hasWebView(child));

  // Once detached, the child's page is answered as if it had no delegate: confirm() is refused
  // at once and nothing reaches the delegate.
  port_->detachDelegate(child);
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(child), "confirm('still there?')"), web::ScriptResult::value("false"));
  EXPECT_TRUE(delegate.dialogs.empty());
}

TEST_F(GtkEnginePortTest, KeptHandlerOfAWindowThatLeftItsFrameIsRefused) {
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/keeper");
  ASSERT_TRUE(runUntil([&] { return messageFrom("keeper") != nullptr && messageFrom("kept-second") != nullptr; }));
  // While its window is shown, the handler speaks for that window, whoever calls it.
  ASSERT_NE(messageFrom("kept-early"), nullptr);
  EXPECT_EQ(messageFrom("kept-early")->frame.url, "https://localhost/kept-first");
  // Once the frame shows another document, the old window's handler is refused in the page and
  // never credited with the new document's address; the new document's own handler works.
  EXPECT_EQ(messageFrom("kept-late"), nullptr);
  EXPECT_NE(messageFrom("keeper")->body.find(R"("refused":true)"), std::string::npos) << messageFrom("keeper")->body;
  EXPECT_NE(messageFrom("keeper")->body.find("no longer shown"), std::string::npos) << messageFrom("keeper")->body;
  EXPECT_EQ(messageFrom("kept-second")->frame.url, "https://127.0.0.1/kept-second");
  EXPECT_EQ(messageFrom("kept-second")->frame.frame, messageFrom("kept-early")->frame.frame);
}

TEST_F(GtkEnginePortTest, MessageBodyIsSerialisedWithoutRunningPageCode) {
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/hostile-json");
  ASSERT_TRUE(runUntil([&] { return messageFrom("hostile-json-report") != nullptr; }));
  ASSERT_NE(messageFrom("hostile-json"), nullptr);
  // Own enumerable data properties only: no toJSON, no getter, no prototype (the hole stays a
  // hole), and functions and undefined left out as JSON leaves them out.
  EXPECT_EQ(messageFrom("hostile-json")->body,
            R"({"from":"hostile-json","nonce":"n0nce","list":[1,null,3],"nested":{"a":1,"b":[true,null]},)"
            R"("when":{},"text":"é\"\n"})");
  EXPECT_EQ(messageFrom("hostile-json-report")->body, R"({"from":"hostile-json-report","ran":{}})");
}

TEST_F(GtkEnginePortTest, PageRefusesBodiesOverTheLimitsBeforeAnythingCrosses) {
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/limits");
  ASSERT_TRUE(runUntil([&] { return messageFrom("limits") != nullptr; }));
  EXPECT_NE(messageFrom("limits")->body.find(R"({"cyclic":"refused","deepest":"sent","tooDeep":"refused",)"
                                             R"("bigint":"refused","atLimit":"sent","overLimit":"refused",)"
                                             R"("wideOverLimit":"refused"})"),
            std::string::npos)
      << messageFrom("limits")->body;
  std::vector<std::size_t> sizes;
  for (const auto& message : messages_) sizes.push_back(message.body.size());
  // The body of exactly the limit arrived; nothing larger did.
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), web::bridge::kMaxMessageBodyBytes), 1);
  EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()), web::bridge::kMaxMessageBodyBytes);
  EXPECT_EQ(messageFrom("cyclic"), nullptr);
  EXPECT_EQ(messageFrom("bigint"), nullptr);
}

// Counts the default main context's turns and times each: its poll function runs once in every
// turn, between the dispatching of one turn and the next.
class MainLoopTurns {
 public:
  MainLoopTurns() : previous_(g_main_context_get_poll_func(nullptr)) {
    watching() = this;
    g_main_context_set_poll_func(nullptr, &MainLoopTurns::poll);
  }
  ~MainLoopTurns() {
    g_main_context_set_poll_func(nullptr, previous_);
    watching() = nullptr;
  }
  MainLoopTurns(const MainLoopTurns&) = delete;
  MainLoopTurns& operator=(const MainLoopTurns&) = delete;

  // The turn being dispatched, counted from 1.
  [[nodiscard]] std::uint64_t turn() const { return durationsUs_.size() + 1; }
  // The longest of the finished turns, or of those among them that `counts` holds.
  [[nodiscard]] double longestMs(const std::function<bool(std::uint64_t)>& counts = {}) const {
    gint64 longest = 0;
    for (std::size_t index = 0; index < durationsUs_.size(); ++index) {
      if (!counts || counts(index + 1)) longest = std::max(longest, durationsUs_[index]);
    }
    return static_cast<double>(longest) / 1000.0;
  }

 private:
  static MainLoopTurns*& watching() {
    static MainLoopTurns* turns = nullptr;
    return turns;
  }

  static gint poll(GPollFD* fds, guint count, gint timeout) {
    MainLoopTurns* self = watching();
    if (self->busySince_ != 0) self->durationsUs_.push_back(g_get_monotonic_time() - self->busySince_);
    const gint ready = self->previous_(fds, count, timeout);
    self->busySince_ = g_get_monotonic_time();
    return ready;
  }

  GPollFunc previous_;
  gint64 busySince_ = 0;
  std::vector<gint64> durationsUs_;
};

// A frame posting in a loop, from a fresh frame each time so that no burst inherits a spent
// budget: every message the session's budget would take arrives, what arrives keeps its order
// and is complete before the answer of the script that posted it, far fewer than were posted
// cross, and no main-loop turn hands over more than the port's share of them.
TEST_F(GtkEnginePortTest, ABurstFromOneFrameArrivesInOrderAFewMessagesATurn) {
  struct Burst {
    const char* name;
    int count;
    int padBytes;
  };
  const Burst bursts[] = {{"heartbeats", 10'000, 16}, {"large bodies", 24, 40'000}};
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/plain");
  ASSERT_TRUE(runUntil([&] {
    const auto state = port_->viewState(view);
    return state && !state->isLoading && state->title == "plain";
  }));
  for (const Burst& burst : bursts) {
    SCOPED_TRACE(burst.name);
    const auto bodyOf = [&](int seq) {
      return R"({"from":"burst","seq":)" + std::to_string(seq) + R"(,"pad":")" + std::string(burst.padBytes, 'x') +
             "\"}";
    };
    const std::string makeFrame =
        "const frame = document.createElement('iframe'); frame.src = '/plain?' + Math.random();"
        "await new Promise((loaded) => { frame.onload = loaded; document.body.append(frame); });"
        "window.burstHandler = frame.contentWindow.webkit.messageHandlers.jixReader; return 'ready';";
    ASSERT_EQ(call(web::FrameTarget::mainFrame(view), makeFrame, "{}"), web::ScriptResult::value("\"ready\""));
    const std::string script = "const pad = 'x'.repeat(" + std::to_string(burst.padBytes) +
                               "); for (let seq = 0; seq < " + std::to_string(burst.count) +
                               "; seq++) window.burstHandler.postMessage({from: 'burst', seq, pad}); return 'posted';";
    messages_.clear();
    // Shared with the handler, which the port keeps after the test.
    struct Heard {
      MainLoopTurns watch;
      std::vector<std::uint64_t> turns;
    };
    auto heard = std::make_shared<Heard>();
    port_->setScriptMessageHandler([this, heard](const web::ScriptMessage& message) {
      messages_.push_back(message);
      heard->turns.push_back(heard->watch.turn());
    });
    ASSERT_EQ(call(web::FrameTarget::mainFrame(view), script, "{}"), web::ScriptResult::value("\"posted\""));
    const std::vector<std::uint64_t> turns = heard->turns;
    // Figures, not checks: the window also waits on the engine while the page's script runs.
    const double longestMs = heard->watch.longestMs();
    const double longestDeliveringMs = heard->watch.longestMs(
        [&](std::uint64_t turn) { return std::find(turns.begin(), turns.end(), turn) != turns.end(); });
    port_->setScriptMessageHandler([this](const web::ScriptMessage& message) { messages_.push_back(message); });
    heard.reset();

    ASSERT_FALSE(messages_.empty());
    std::vector<int> seqs;
    for (const auto& message : messages_) {
      const auto from = message.body.find(R"("seq":)");
      ASSERT_NE(from, std::string::npos) << message.body;
      seqs.push_back(std::stoi(message.body.substr(from + 6)));
      EXPECT_EQ(message.body, bodyOf(seqs.back()));
      EXPECT_EQ(message.frame.frame, messages_.front().frame.frame);
      EXPECT_FALSE(message.frame.isMainFrame);
    }
    EXPECT_TRUE(std::is_sorted(seqs.begin(), seqs.end()) && std::adjacent_find(seqs.begin(), seqs.end()) == seqs.end());
    // What the session's own budget takes of the burst, all of it at once.
    web::FrameMessageBudget session;
    for (int seq = 0; seq < burst.count; ++seq) {
      if (!session.admit(messages_.front().frame.frame, bodyOf(seq).size(), 0).admitted) continue;
      EXPECT_TRUE(std::binary_search(seqs.begin(), seqs.end(), seq)) << "lost message " << seq;
    }
    EXPECT_LT(seqs.size(), static_cast<std::size_t>(burst.count));
    std::size_t mostInOneTurn = 0;
    for (auto at = turns.begin(); at != turns.end();) {
      const auto next = std::find_if(at, turns.end(), [&](std::uint64_t turn) { return turn != *at; });
      mostInOneTurn = std::max(mostInOneTurn, static_cast<std::size_t>(next - at));
      at = next;
    }
    EXPECT_LE(mostInOneTurn, GtkEnginePort::kMaxMessagesPerTurn);
    std::cout << burst.name << ": " << burst.count << " posted, " << seqs.size() << " delivered, at most "
              << mostInOneTurn << " in one turn; longest turn " << longestMs << " ms, of those handing messages over "
              << longestDeliveringMs << " ms\n";
  }
}

// WebKit builds the page of a window that a page opens from the opener's configuration, user
// content included: a new window's page runs its opener's user-content manager, whatever manager
// its own view was given. The port keeps each view's scripts to that view's pages all the same.
TEST_F(GtkEnginePortTest, WindowOpenedByAPageRunsItsOwnViewsUserScriptsNotItsOpeners) {
  RecordingDelegate delegate(*port_);
  port_->setDelegate(&delegate);
  const auto mark = [](const std::string& who) {
    return web::UserScript{"window.mark = '" + who + "'; window.markRuns = (window.markRuns || 0) + 1;",
                           web::InjectionTime::documentStart, web::InjectedFrames::allFrames,
                           web::ContentWorld::page()};
  };
  const auto isolatedMark = [](const std::string& who) {
    return web::UserScript{"window.isolatedMark = '" + who + "';", web::InjectionTime::documentEnd,
                           web::InjectedFrames::mainFrameOnly, web::ContentWorld::isolated("jix-probe")};
  };
  delegate.prepareChild = [&](web::WebViewId child) {
    port_->addUserScript(child, mark("child"));
    port_->addUserScript(child, isolatedMark("child"));
  };
  const auto opener = showWebView({web::SessionKind::shared, true});
  port_->addUserScript(opener, mark("opener"));
  port_->addUserScript(opener, isolatedMark("opener"));
  port_->loadUrl(opener, "https://localhost/marked-opener");

  // The isolated world's mark of the main frame, once its document-end script has run: the page
  // posts its own report before that.
  const auto isolatedMarkOf = [&](web::WebViewId view) {
    web::ScriptResult found;
    runUntil([&] {
      found = evaluate(web::FrameTarget::mainFrame(view), "window.isolatedMark || null",
                       web::ContentWorld::isolated("jix-probe"));
      return found != web::ScriptResult::value("null");
    });
    return found;
  };
  const auto marksFrom = [&](const char* sender) {
    std::vector<std::string> marks;
    const std::string marker = std::string("\"from\":\"") + sender + "\"";
    for (const auto& message : messages_) {
      if (message.body.find(marker) == std::string::npos) continue;
      const auto at = message.body.find("\"mark\":");
      marks.push_back(message.body.substr(at + 7, message.body.find_first_of(",}", at) - at - 7));
    }
    return marks;
  };
  ASSERT_TRUE(runUntil([&] { return marksFrom("marked-child").size() == 1 && marksFrom("marked-frame").size() == 1; }));
  ASSERT_EQ(delegate.children.size(), 1U);
  const auto child = delegate.children.front();
  showInExtraWindow(child);
  EXPECT_EQ(marksFrom("marked-opener"), std::vector<std::string>{"\"opener\""});
  EXPECT_EQ(marksFrom("marked-child"), std::vector<std::string>{"\"child\""});
  EXPECT_EQ(marksFrom("marked-frame"), std::vector<std::string>{"\"child\""});
  // The page id the scripts are kept apart by is the one the UI process knows for the view.
  EXPECT_NE(messageFrom("marked-child")
                ->body.find("\"pageID\":\"" + std::to_string(webkit_web_view_get_page_id(port_->widget(child))) + "\""),
            std::string::npos)
      << messageFrom("marked-child")->body;
  EXPECT_EQ(isolatedMarkOf(child), web::ScriptResult::value("\"child\""));

  // A reload, the page's own navigation to another site, and a load the UI asks for of another
  // site (which moves the page to another web process, under a new page id) all keep it so.
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(child), "location.reload(); true"), web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return marksFrom("marked-child").size() == 2; }));
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(child), "location.href = 'https://localhost/marked-child'; true"),
            web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return marksFrom("marked-child").size() == 3; }));
  const auto pageBefore = webkit_web_view_get_page_id(port_->widget(child));
  port_->loadUrl(child, "https://127.0.0.1/marked-child");
  const auto heardBefore = marksFrom("marked-child").size();
  ASSERT_TRUE(runUntil([&] {
    return webkit_web_view_get_page_id(port_->widget(child)) != pageBefore &&
           marksFrom("marked-child").size() > heardBefore && marksFrom("marked-child").back() == "\"child\"";
  })) << "the page moved to another process runs no scripts of its view";
  for (const auto& found : marksFrom("marked-child")) EXPECT_NE(found, "\"opener\"");
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(child), "window.mark"), web::ScriptResult::value("\"child\""));
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(child), "window.markRuns"), web::ScriptResult::value("1"));
  // The mark of the next page `sender` reports after `reload` of `view`.
  const auto markAfterReload = [&](web::WebViewId view, const char* sender) {
    const auto heard = marksFrom(sender).size();
    port_->reload(view);
    EXPECT_TRUE(runUntil([&] { return marksFrom(sender).size() > heard; })) << sender << " did not load again";
    return marksFrom(sender).back();
  };
  EXPECT_EQ(markAfterReload(opener, "marked-opener"), "\"opener\"");
  EXPECT_EQ(isolatedMarkOf(opener), web::ScriptResult::value("\"opener\""));

  // Scripts replaced in one view leave the other's alone.
  port_->removeAllUserScripts(child);
  port_->addUserScript(child, mark("child-again"));
  EXPECT_EQ(markAfterReload(child, "marked-child"), "\"child-again\"");
  EXPECT_EQ(markAfterReload(opener, "marked-opener"), "\"opener\"");

  // With the window gone, the opener's scripts are its own again.
  gtk_window_set_child(GTK_WINDOW(extraWindows_.back()), nullptr);
  port_->destroyWebView(child);
  EXPECT_EQ(markAfterReload(opener, "marked-opener"), "\"opener\"");
}

TEST_F(GtkEnginePortTest, DelegateRefusesAnHttpNavigationAndSeesTheLoadStages) {
  RecordingDelegate delegate(*port_);
  port_->setDelegate(&delegate);
  const auto view = showWebView();
  port_->loadUrl(view, "https://localhost/plain");
  ASSERT_TRUE(runUntil([&] {
    return std::count(delegate.loads.begin(), delegate.loads.end(), std::pair{view, web::LoadEvent::finished}) == 1;
  }));
  const std::vector<std::pair<web::WebViewId, web::LoadEvent>> stages = {
      {view, web::LoadEvent::started}, {view, web::LoadEvent::committed}, {view, web::LoadEvent::finished}};
  EXPECT_EQ(delegate.loads, stages);
  ASSERT_FALSE(delegate.navigations.empty());
  EXPECT_EQ(delegate.navigations.front().second.url, "https://localhost/plain");
  EXPECT_EQ(delegate.navigations.front().second.target, web::NavigationTarget::someFrame);

  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(view), "location.href = 'http://localhost/refused'; true"),
            web::ScriptResult::value("true"));
  ASSERT_TRUE(runUntil([&] { return delegate.navigations.back().second.url == "http://localhost/refused"; }));
  runUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(delegate.loads, stages) << "the refused navigation started";
  EXPECT_EQ(port_->viewState(view)->url, "https://localhost/plain");
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(view), "document.title"), web::ScriptResult::value("\"plain\""));
}

TEST_F(GtkEnginePortTest, FailedLoadIsReportedWithoutAFinishAndASilentHostTimesOut) {
  RecordingDelegate delegate(*port_);
  port_->setDelegate(&delegate);
  const auto view = showWebView();

  // Nobody listens on this port any more: the connection is refused.
  GSocketListener* closed = g_socket_listener_new();
  const guint16 closedPort = g_socket_listener_add_any_inet_port(closed, nullptr, nullptr);
  g_socket_listener_close(closed);
  g_object_unref(closed);
  ASSERT_NE(closedPort, 0);
  port_->loadUrl(view, "https://127.0.0.1:" + std::to_string(closedPort) + "/");
  ASSERT_TRUE(runUntil([&] { return !delegate.failures.empty(); }));
  EXPECT_EQ(delegate.failures.front().second.kind, web::LoadFailure::Kind::other);
  EXPECT_TRUE(delegate.failures.front().second.provisional);
  runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(std::count(delegate.loads.begin(), delegate.loads.end(), std::pair{view, web::LoadEvent::finished}), 0);

  // This one takes the connection and never says a word.
  GSocketListener* silent = g_socket_listener_new();
  const guint16 silentPort = g_socket_listener_add_any_inet_port(silent, nullptr, nullptr);
  ASSERT_NE(silentPort, 0);
  port_->setLoadTimeout(std::chrono::milliseconds(1500));
  delegate.failures.clear();
  port_->loadUrl(view, "https://127.0.0.1:" + std::to_string(silentPort) + "/");
  const bool failed = runUntil([&] { return !delegate.failures.empty(); }, std::chrono::seconds(20));
  g_socket_listener_close(silent);
  g_object_unref(silent);
  ASSERT_TRUE(failed);
  EXPECT_EQ(delegate.failures.front().second.kind, web::LoadFailure::Kind::timedOut);
}

// The player sees only "the lobby cannot be reached"; the log says which of the usual causes it
// was, and names each address by its origin only.
TEST_F(GtkEnginePortTest, AFailedOrErrorAnsweredLoadLogsTheEnginesReasonWithoutPathOrQuery) {
  platform::CapturingLogSink sink;
  platform::ScopedLogSink capture(sink);
  RecordingDelegate delegate(*port_);
  port_->setDelegate(&delegate);
  const auto view = showWebView();
  // Nobody trusts the test server's certificate in this one.
  const auto untrusting = port_->createWebView({web::SessionKind::ephemeral, false});
  showInExtraWindow(untrusting);

  GSocketListener* closed = g_socket_listener_new();
  const guint16 closedPort = g_socket_listener_add_any_inet_port(closed, nullptr, nullptr);
  g_socket_listener_close(closed);
  g_object_unref(closed);
  ASSERT_NE(closedPort, 0);
  const std::string refusedOrigin = "https://127.0.0.1:" + std::to_string(closedPort);

  struct Case {
    const char* name;
    web::WebViewId view;
    std::string url;
    std::string expectedStart;  // the record's text up to the engine's own words
  };
  const Case cases[] = {
      {"refused connection", view, refusedOrigin + "/lobby?token=s3cret",
       "load failed: " + refusedOrigin + ", g-io-error-quark " + std::to_string(G_IO_ERROR_CONNECTION_REFUSED) + ": "},
      {"name lookup", view, "https://name-lookup.invalid/lobby?token=s3cret",
       "load failed: https://name-lookup.invalid, g-resolver-error-quark " +
           std::to_string(G_RESOLVER_ERROR_NOT_FOUND) + ": "},
      {"certificate", untrusting, "https://localhost/lobby?token=s3cret",
       "load failed: https://localhost, g-tls-error-quark " + std::to_string(G_TLS_ERROR_BAD_CERTIFICATE) + ": "},
      {"error status", view, "https://localhost/missing?token=s3cret",
       "page answered with HTTP 404: https://localhost"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    sink.clear();
    port_->loadUrl(row.view, row.url);
    ASSERT_TRUE(runUntil([&] { return !sink.records().empty(); }));
    const auto record = sink.records().front();
    EXPECT_EQ(record.level, platform::LogLevel::warning);
    EXPECT_EQ(record.subsystem, "com.qorvat.jix.browser");
    EXPECT_EQ(record.category, "load");
    EXPECT_EQ(record.message.rfind(row.expectedStart, 0), 0u) << record.message;
    EXPECT_EQ(record.message.find("s3cret"), std::string::npos) << record.message;
    EXPECT_EQ(record.message.find("lobby"), std::string::npos) << record.message;
  }

  // A page that loads, or a load replaced by another, logs nothing.
  sink.clear();
  delegate.loads.clear();
  port_->loadUrl(view, "https://localhost/plain");
  port_->loadUrl(view, "https://localhost/plain?again");
  ASSERT_TRUE(runUntil([&] {
    return std::count(delegate.loads.begin(), delegate.loads.end(), std::pair{view, web::LoadEvent::finished}) >= 1;
  }));
  EXPECT_TRUE(sink.records().empty()) << sink.records().front().message;
}

TEST_F(GtkEnginePortTest, APageCannotSaveAFileThroughADownload) {
  RecordingDelegate delegate(*port_);
  port_->setDelegate(&delegate);
  const auto view = showWebView();
  struct Seen {
    int started = 0;
    int destinationAsked = 0;
  } seen;
  WebKitNetworkSession* session = webkit_web_view_get_network_session(port_->widget(view));
  const gulong handler = g_signal_connect(
      session, "download-started", G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, Seen* seen) {
        ++seen->started;
        // Where the engine would write the file is asked only of a download that goes on.
        g_signal_connect(download, "decide-destination",
                         G_CALLBACK(+[](WebKitDownload* asked, const char*, Seen* seen) {
                           ++seen->destinationAsked;
                           webkit_download_cancel(asked);
                           return TRUE;
                         }),
                         seen);
      }),
      &seen);
  port_->loadUrl(view, "https://localhost/download");
  ASSERT_TRUE(runUntil([&] { return seen.started > 0; }));
  runUntil([] { return false; }, std::chrono::milliseconds(800));
  g_signal_handler_disconnect(session, handler);
  EXPECT_EQ(seen.destinationAsked, 0);
}

TEST(GtkEngineLocalPages, LocalWebViewReadsItsFolderOnlyAndTheBundledSimulationLoads) {
  test::TempDir resources;
  std::filesystem::create_directories(resources.path() / "Simulator" / "scripts");
  std::filesystem::create_directories(resources.path() / "config");
  const auto write = [&](const std::filesystem::path& relative, const std::string& text) {
    std::ofstream(resources.path() / relative) << text;
  };
  write("config/secret.js", "window.secretLoaded = true;");
  write("Simulator/scripts/helper.js", "window.helperLoaded = true;");
  // Script elements need no cross-origin permission, so only the scheme handler decides.
  write("Simulator/scripts/page.html", R"(<!doctype html><html><body><script>
function status(url) {
  return new Promise(resolve => {
    const script = document.createElement('script');
    script.onload = () => resolve('read');
    script.onerror = () => resolve('refused');
    script.src = url;
    document.body.appendChild(script);
  });
}
(async () => {
  const results = [
    await status('helper.js'),
    await status('jix-resource:///config/secret.js'),
    await status('../../config/secret.js'),
    await status('jix-resource:///Simulator/scripts/%2e%2e/%2e%2e/config/secret.js'),
    await status('jix-resource:///Simulator/scripts/missing.js'),
    window.helperLoaded === true && window.secretLoaded === undefined ? 'clean' : 'leaked',
  ];
  document.title = results.join(' ');
})();
</script></body></html>)");

  GtkEnginePort port(test::websiteDataFoldersIn(resources.path()), test::kEngineTestWorlds);
  port.setLocalResources(platform::Resources(resources.path().string()));
  const auto view = port.createLocalWebView("Simulator");
  ASSERT_TRUE(view.isValid());
  GtkWidget* window = gtk_window_new();
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(port.widget(view)));
  gtk_window_present(GTK_WINDOW(window));
  port.loadUrl(view, web::localResourceUrl("Simulator/scripts/page.html"));
  const bool settled = runUntil([&] { return port.viewState(view)->title.find(' ') != std::string::npos; });
  EXPECT_TRUE(settled);
  EXPECT_EQ(port.viewState(view)->title, "read refused refused refused refused clean");

  // The page this program ships, from the real resources.
  port.setLocalResources(platform::Resources::standard());
  const LocalSimulation simulation(port, platform::Resources::standard());
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(port.widget(simulation.webView())));
  EXPECT_TRUE(runUntil([&] {
    const auto state = port.viewState(simulation.webView());
    return state && !state->isLoading && state->progress >= 1.0 && state->title == "三段式模擬";
  })) << "the bundled simulation page did not load";
  gtk_window_destroy(GTK_WINDOW(window));
}

}  // namespace
}  // namespace jix::gtk
