#include "platform/web/fake_engine_port.hpp"

#include <gtest/gtest.h>

namespace jix::platform::web {
namespace {

TEST(FakeEnginePort, RecordsCallsInOrderAndAnswersScriptCallsWhenTold) {
  FakeEnginePort port;
  const auto first = port.createWebView({});
  const auto second = port.createWebView({SessionKind::ephemeral, true});
  EXPECT_LT(first, second);
  port.loadUrl(first, "https://a.test/");

  std::optional<ScriptResult> evaluated;
  std::optional<ScriptResult> called;
  port.evaluateScript(FrameTarget::mainFrame(first), ContentWorld::page(), "1+1",
                      [&](const ScriptResult& result) { evaluated = result; });
  port.callAsyncFunction(FrameTarget::of({first, 7}), ContentWorld::page(), "return command;",
                         R"({"command":1})", [&](const ScriptResult& result) { called = result; });

  const auto& calls = port.calls();
  ASSERT_EQ(calls.size(), 5U);
  EXPECT_EQ(calls[2].kind, EngineCall::Kind::loadUrl);
  EXPECT_EQ(calls[3].frame, std::nullopt);
  EXPECT_EQ(calls[4].frame, 7U);
  EXPECT_EQ(calls[4].arguments, R"({"command":1})");
  EXPECT_FALSE(evaluated || called);

  const auto pending = port.pendingScriptRequests();
  ASSERT_EQ(pending.size(), 2U);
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
  EXPECT_TRUE(port.pendingScriptRequests().empty());
  EXPECT_EQ(port.runPostedAnswers(), 2U);
  EXPECT_EQ(evaluated, ScriptResult::failure("view-gone"));
  EXPECT_EQ(late, ScriptResult::failure("view-gone"));
}

TEST(FakeEnginePort, DeliversMessagesAsTheChosenFrameAndReportsClearingErrors) {
  FakeEnginePort port;
  const auto view = port.createWebView({});
  std::vector<ScriptMessage> received;
  port.setScriptMessageHandler([&](const ScriptMessage& message) { received.push_back(message); });

  const ScriptMessage message{"jixReader", view,
                              FrameInfo{{view, 17179869185ULL}, false, "https://b.test/x",
                                        SecurityOrigin{"https", "b.test", 0}},
                              R"({"channel":"jix:x"})"};
  EXPECT_TRUE(port.deliver(message));
  ASSERT_EQ(received.size(), 1U);
  EXPECT_EQ(received[0], message);

  std::vector<std::optional<std::string>> outcomes;
  port.clearWebsiteData(SessionKind::shared, [&](const auto& error) { outcomes.push_back(error); });
  port.clearWebsiteData(SessionKind::shared, [&](const auto& error) { outcomes.push_back(error); });
  EXPECT_TRUE(port.finishClearWebsiteData("disk full"));
  EXPECT_TRUE(port.finishClearWebsiteData());
  EXPECT_FALSE(port.finishClearWebsiteData());
  ASSERT_EQ(outcomes.size(), 2U);
  EXPECT_EQ(outcomes[0], "disk full");
  EXPECT_EQ(outcomes[1], std::nullopt);
}

}  // namespace
}  // namespace jix::platform::web
