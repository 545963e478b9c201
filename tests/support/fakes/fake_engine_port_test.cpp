/*
 * Tests for FakeEnginePort, the engine double that records each engine call in order and holds
 * script requests until the test answers them. Requests for a destroyed or unknown web view are
 * not answered at once: they get "view-gone" only when the test runs the posted answers. Other
 * tests cover script message delivery, website-data clears finished one at a time with an optional
 * error, delegate routing of engine events, and dialog replies recorded per dialog.
 * RecordingDelegate plays the app side: it logs each event as a string, allows only https
 * navigations and makes child views related or not.
 */
#include "support/fakes/fake_engine_port.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace jix::platform::web {
namespace {

TEST(FakeEnginePort, RecordsCallsInOrderAndAnswersScriptCallsWhenTold) {
  FakeEnginePort port;
  // Default options; the second view gets a larger id, so ids grow in creation order.
  const auto first = port.createWebView({});
  const auto second = port.createWebView({SessionKind::ephemeral, true});
  EXPECT_LT(first, second);
  port.loadUrl(first, "https://a.test/");

  std::optional<ScriptResult> evaluated;
  std::optional<ScriptResult> called;
  port.evaluateScript(FrameTarget::mainFrame(first), ContentWorld::page(), "1+1",
                      [&](const ScriptResult& result) { evaluated = result; });
  port.callAsyncFunction(FrameTarget::of({first, 7}), ContentWorld::page(), "return command;", R"({"command":1})",
                         [&](const ScriptResult& result) { called = result; });

  const auto& calls = port.calls();
  // Five calls in order: two creates, loadUrl, evaluateScript and callAsyncFunction. The
  // main-frame target has no frame id, while the frame of FrameTarget::of carries 7 together with
  // its arguments.
  ASSERT_EQ(calls.size(), 5U);
  EXPECT_EQ(calls[2].kind, EngineCall::Kind::loadUrl);
  EXPECT_EQ(calls[3].frame, std::nullopt);
  EXPECT_EQ(calls[4].frame, 7U);
  EXPECT_EQ(calls[4].arguments, R"({"command":1})");
  // Recording a script call does not answer it; neither callback has run yet.
  EXPECT_FALSE(evaluated || called);

  const auto pending = port.pendingScriptRequests();
  ASSERT_EQ(pending.size(), 2U);
  // Pending requests come in call order, so pending[1] is the callAsyncFunction. A second answer
  // to the same request returns false and leaves `called` as the first answer set it.
  EXPECT_TRUE(port.answer(pending[1], ScriptResult::failure("Error: boom")));
  EXPECT_FALSE(port.answer(pending[1], ScriptResult::value("2")));
  EXPECT_EQ(called, ScriptResult::failure("Error: boom"));

  // Destroying the web view answers what is still pending with "view-gone", on the next turn;
  // so does a call naming a web view that does not exist.
  port.destroyWebView(first);
  std::optional<ScriptResult> late;
  port.evaluateScript(FrameTarget::mainFrame(first), ContentWorld::page(), "1",
                      [&](const ScriptResult& result) { late = result; });
  EXPECT_FALSE(evaluated || late);
  // Destroying the view took its still-pending evaluate out of the pending list, and the late call
  // never entered it.
  EXPECT_TRUE(port.pendingScriptRequests().empty());
  // Two answers were posted: the earlier evaluate on the destroyed view and the late one naming
  // it. Both callbacks run only now.
  EXPECT_EQ(port.runPostedAnswers(), 2U);
  EXPECT_EQ(evaluated, ScriptResult::failure("view-gone"));
  EXPECT_EQ(late, ScriptResult::failure("view-gone"));
}

TEST(FakeEnginePort, DeliversMessagesAsTheChosenFrameAndReportsClearingErrors) {
  FakeEnginePort port;
  const auto view = port.createWebView({});
  std::vector<ScriptMessage> received;
  port.setScriptMessageHandler([&](const ScriptMessage& message) { received.push_back(message); });

  // A message from a subframe with a 64-bit frame id, a URL and an origin; the handler must
  // receive it equal field for field.
  const ScriptMessage message{
      "jixReader", view,
      FrameInfo{{view, 17179869185ULL}, false, "https://b.test/x", SecurityOrigin{"https", "b.test", 0}},
      R"({"channel":"jix:x"})"};
  EXPECT_TRUE(port.deliver(message));
  ASSERT_EQ(received.size(), 1U);
  EXPECT_EQ(received[0], message);

  std::vector<std::optional<std::string>> outcomes;
  // Both clears wait; each finishClearWebsiteData completes the oldest one with the given error,
  // or with none, and returns false once none is left.
  port.clearWebsiteData(SessionKind::shared, [&](const auto& error) { outcomes.push_back(error); });
  port.clearWebsiteData(SessionKind::shared, [&](const auto& error) { outcomes.push_back(error); });
  EXPECT_TRUE(port.finishClearWebsiteData("disk full"));
  EXPECT_TRUE(port.finishClearWebsiteData());
  EXPECT_FALSE(port.finishClearWebsiteData());
  ASSERT_EQ(outcomes.size(), 2U);
  EXPECT_EQ(outcomes[0], "disk full");
  EXPECT_EQ(outcomes[1], std::nullopt);
}

// Only url and target are set; every other field of the action keeps its default.
NavigationAction navigation(std::string url, NavigationTarget target = NavigationTarget::mainFrame) {
  NavigationAction action;
  action.url = std::move(url);
  action.target = target;
  return action;
}

// Only kind and message are set; tests fill defaultText or origin themselves where needed.
ScriptDialog dialog(ScriptDialog::Kind kind, std::string message) {
  ScriptDialog made;
  made.kind = kind;
  made.message = std::move(message);
  return made;
}

// Plays the session: answers with what the test chose and keeps every event and dialog reply.
class RecordingDelegate final : public EngineDelegate {
 public:
  // The port is held by reference so createWebViewForNewWindow can make the child through it.
  explicit RecordingDelegate(FakeEnginePort& port) : port_(port) {}

  NavigationPolicy decideNavigationPolicy(WebViewId view, const NavigationAction& action) override {
    events.push_back("policy " + std::to_string(view.value) + " " + action.url);
    return action.url.rfind("https:", 0) == 0 ? NavigationPolicy::allow : NavigationPolicy::cancel;
  }
  void loadChanged(WebViewId view, LoadEvent event) override {
    events.push_back("load " + std::to_string(view.value) + " " + std::to_string(static_cast<int>(event)));
  }
  void loadFailed(WebViewId view, const LoadFailure& failure) override {
    events.push_back("failed " + std::to_string(view.value) + " " + failure.message);
  }
  WebViewId createWebViewForNewWindow(WebViewId opener, const NavigationAction&) override {
    // relateChildren picks a view related to the opener or an unrelated one; the port accepts only
    // the related kind as a new window.
    return relateChildren ? port_.createRelatedWebView(opener, {}) : port_.createWebView({});
  }
  void webViewClosed(WebViewId view) override { events.push_back("closed " + std::to_string(view.value)); }
  void webContentProcessTerminated(WebViewId view) override {
    events.push_back("terminated " + std::to_string(view.value));
  }
  // The reply is kept, not called, so the test can answer later or drop it by destroying it.
  void runScriptDialog(WebViewId, const ScriptDialog& dialog, ScriptDialogReply reply) override {
    dialogs.push_back(dialog);
    replies.push_back(std::move(reply));
  }

  FakeEnginePort& port_;
  bool relateChildren = true;
  std::vector<std::string> events;
  std::vector<ScriptDialog> dialogs;
  std::vector<ScriptDialogReply> replies;
};

TEST(FakeEnginePort, PutsEngineEventsToTheDelegateAndOnlyForKnownWebViews) {
  FakeEnginePort port;
  const auto view = port.createWebView({});
  // No delegate is set yet.
  EXPECT_EQ(port.requestNavigationPolicy(view, navigation("http://a.test/")), NavigationPolicy::allow)
      << "without a delegate every navigation is allowed";

  RecordingDelegate delegate(port);
  port.setDelegate(&delegate);
  EXPECT_EQ(port.requestNavigationPolicy(view, navigation("http://a.test/")), NavigationPolicy::cancel);
  EXPECT_EQ(port.requestNavigationPolicy(view, navigation("https://a.test/")), NavigationPolicy::allow);
  port.reportLoad(view, LoadEvent::committed);
  LoadFailure failure;
  failure.kind = LoadFailure::Kind::timedOut;
  failure.message = "timed out";
  port.reportLoadFailure(view, failure);
  port.reportWindowClosed(view);
  port.reportProcessTerminated(view);
  // WebViewId 99 was never created, so this produces no event and the list ends at "terminated 1".
  port.reportLoad(WebViewId{99}, LoadEvent::started);
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"policy 1 http://a.test/", "policy 1 https://a.test/",
                                                       "load 1 1", "failed 1 timed out", "closed 1", "terminated 1"}));
  // RecordingDelegate does not override media capture, and the camera request comes back denied.
  EXPECT_EQ(port.requestMediaCapture(view, MediaCaptureKind::camera), PermissionDecision::deny);

  // A child must be made related to its opener; the engine cannot load into any other.
  const auto child = port.requestNewWindow(view, navigation("https://b.test/", NavigationTarget::newWindow));
  ASSERT_TRUE(child.isValid());
  // The delegate made the child through createRelatedWebView, and that call names the opener as
  // relatedView.
  EXPECT_EQ(port.callsOf(EngineCall::Kind::createRelatedWebView).back().relatedView, view);
  EXPECT_FALSE(port.createRelatedWebView(WebViewId{99}, {}).isValid()) << "an unknown opener";

  // A detached web view is no longer the delegate's: it acts as one without a delegate.
  port.detachDelegate(child);
  const auto eventsBefore = delegate.events.size();
  EXPECT_EQ(port.requestNavigationPolicy(child, navigation("http://a.test/")), NavigationPolicy::allow);
  port.reportWindowClosed(child);
  EXPECT_EQ(delegate.events.size(), eventsBefore);
  // With no delegate, the detached child cannot open a new window.
  EXPECT_FALSE(port.requestNewWindow(child, navigation("https://b.test/", NavigationTarget::newWindow)).isValid());
  delegate.relateChildren = false;
  // The delegate now returns an unrelated view, which the port refuses, so no valid child comes
  // back.
  EXPECT_FALSE(port.requestNewWindow(view, navigation("https://b.test/", NavigationTarget::newWindow)).isValid());
  // The delegate is destroyed before the port, as locals end in reverse order, so the port must
  // not keep its pointer.
  port.setDelegate(nullptr);
}

TEST(FakeEnginePort, RecordsEachDialogReplyAndARefusalWhenTheReplyIsDropped) {
  FakeEnginePort port;
  const auto view = port.createWebView({});
  const auto refused = port.runScriptDialog(view, dialog(ScriptDialog::Kind::confirm, "sure?"));
  // The third answer field is true only for the refusal made when a reply is dropped; here it is
  // false because the port refused at once.
  EXPECT_EQ(port.scriptDialogAnswers(refused), (std::vector<FakeEnginePort::ScriptDialogAnswer>{{false, "", false}}))
      << "without a delegate the page is refused at once";

  RecordingDelegate delegate(port);
  port.setDelegate(&delegate);
  ScriptDialog prompt = dialog(ScriptDialog::Kind::prompt, "name?");
  prompt.defaultText = "bob";
  prompt.origin = SecurityOrigin{"https", "a.test", 0};
  const auto answered = port.runScriptDialog(view, prompt);
  const auto dropped = port.runScriptDialog(view, dialog(ScriptDialog::Kind::alert, "hi"));
  ASSERT_EQ(delegate.dialogs.size(), 2U);
  EXPECT_EQ(delegate.dialogs[0], prompt);
  // A dialog given to the delegate records nothing until its reply is called.
  EXPECT_TRUE(port.scriptDialogAnswers(answered).empty()) << "the page waits for the answer";

  // Calling the same reply twice records two answers, in call order.
  delegate.replies[0](true, "alice");
  delegate.replies[0](false, "");
  // Destroying the stored replies drops the alert's unanswered reply, which records a refusal with
  // the third field true.
  delegate.replies.clear();
  EXPECT_EQ(port.scriptDialogAnswers(answered),
            (std::vector<FakeEnginePort::ScriptDialogAnswer>{{true, "alice", false}, {false, "", false}}));
  EXPECT_EQ(port.scriptDialogAnswers(dropped), (std::vector<FakeEnginePort::ScriptDialogAnswer>{{false, "", true}}));
  port.setDelegate(nullptr);
}

}  // namespace
}  // namespace jix::platform::web
