// The real engine with our web-process extension: pages on two loopback origins over HTTPS, a
// message from each frame, and script calls aimed at one frame.
#include "gtk/gtk_engine_port.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "platform/web/bridge_protocol.hpp"
#include "support/gtk/engine_test_harness.hpp"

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

class GtkEnginePortTest : public test::EngineTestHarness {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startEngine({{"/", kMainPage}, {"/frame", kFramePage}}, {"jix-probe"}));
  }
};

TEST_F(GtkEnginePortTest, MessagesCarryTheirFrameAndCallsReachTheChosenFrame) {
  const auto view = showWebView();
  port_->addUserScript(view, {"window.pageMark = 7;", web::InjectionTime::documentStart,
                              web::InjectedFrames::allFrames, web::ContentWorld::page()});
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
  EXPECT_EQ(evaluate(web::FrameTarget::mainFrame(view), "window.kept = document.getElementById('child').contentWindow; document.getElementById('child').remove(); true"),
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
  port_->callAsyncFunction(web::FrameTarget::mainFrame(view), web::ContentWorld::page(),
                           "await new Promise(() => {});", "{}",
                           [&](const web::ScriptResult& answer) { result = answer; });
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

}  // namespace
}  // namespace jix::gtk
