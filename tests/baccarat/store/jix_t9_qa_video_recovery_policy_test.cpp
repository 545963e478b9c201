/*
 * Tests a recovery policy that holds at most one pending request (page context, table, time,
 * cause) and at most one attempt in flight. schedule replaces whatever was held. begin hands out
 * an Attempt only while the reader is active, connected and switch-safe on the same page and
 * table, within a minute of the request, and 5,000 ms or more after the last attempt began. finish
 * settles the attempt it is given, and maintain drops requests the workspace no longer supports.
 * Comparing with a default-constructed Policy checks that every field was cleared.
 */
#include "baccarat/store/jix_t9_qa_video_recovery_policy.hpp"

#include <gtest/gtest.h>

#include "baccarat/store/t9_test_contexts.hpp"

namespace jix::baccarat {
namespace {

using Policy = JixT9QAVideoRecoveryPolicy;
using test::pageContext;

// Time at which every request is scheduled, in milliseconds; each other time in this file is an
// offset from it.
constexpr std::int64_t kAsked = 1'700'000'000'000;
constexpr std::int64_t kTable = 7;

// Builds a policy that holds one reconnect request for the page context and table kTable, asked at
// kAsked.
Policy scheduled() {
  Policy policy;
  policy.schedule(pageContext(), kTable, kAsked, Policy::Cause::reconnect);
  EXPECT_TRUE(policy.pending());
  return policy;
}

// The reader is connected again on the same page and table, with no switch in flight.
std::optional<Policy::Attempt> beginFlowing(Policy& policy, std::int64_t now) {
  // The three true flags are begin's active, connected and switch-safe arguments, followed by the
  // reader's context and its current table.
  return policy.begin(now, true, true, true, pageContext(), kTable);
}

TEST(JixT9QAVideoRecoveryPolicy, ScheduleNeedsAValidPageTableAndTime) {
  struct Row {
    const char* name;
    JixT9StageContext context;
    std::int64_t table;
    std::int64_t now;
    bool pending;
  };
  auto invalid = pageContext();
  invalid.owner.clear();
  // A rejected schedule leaves nothing pending: a context made invalid by clearing its owner,
  // table 0, table 1,000,000 and time 0 are each refused.
  const Row rows[] = {
      {"valid", pageContext(), kTable, kAsked, true}, {"invalid context", invalid, kTable, kAsked, false},
      {"table 0", pageContext(), 0, kAsked, false},   {"table 1,000,000", pageContext(), 1'000'000, kAsked, false},
      {"time 0", pageContext(), kTable, 0, false},
  };
  for (const auto& row : rows) {
    Policy policy;
    policy.schedule(row.context, row.table, row.now, Policy::Cause::reconnect);
    EXPECT_EQ(policy.pending().has_value(), row.pending) << row.name;
  }
}

// Scheduling while an attempt is in flight discards both that attempt and the last attempt time,
// and the pending request becomes the new one field for field.
TEST(JixT9QAVideoRecoveryPolicy, ANewRequestReplacesEverythingBeforeIt) {
  auto policy = scheduled();
  ASSERT_TRUE(beginFlowing(policy, kAsked + 1'000));
  policy.schedule(test::reboundContext(), 8, kAsked + 2'000, Policy::Cause::reload);
  EXPECT_FALSE(policy.inFlight());
  EXPECT_FALSE(policy.lastAttemptAt());
  EXPECT_EQ(policy.pending(), (Policy::Pending{test::reboundContext(), 8, kAsked + 2'000, Policy::Cause::reload}));
}

// The age limit is half-open. At 59,999 ms after kAsked an attempt begins and stamps
// lastAttemptAt. At 60,000 ms, or with a time before kAsked, begin refuses and wipes the whole
// policy instead of keeping the request.
TEST(JixT9QAVideoRecoveryPolicy, ARequestLivesLessThanOneMinute) {
  auto young = scheduled();
  auto attempt = beginFlowing(young, kAsked + 59'999);
  ASSERT_TRUE(attempt);
  EXPECT_EQ(attempt->startedAt, kAsked + 59'999);
  EXPECT_EQ(attempt->context, pageContext());
  EXPECT_EQ(young.lastAttemptAt(), kAsked + 59'999);

  auto old = scheduled();
  EXPECT_FALSE(beginFlowing(old, kAsked + 60'000));
  EXPECT_EQ(old, Policy());

  auto future = scheduled();
  EXPECT_FALSE(beginFlowing(future, kAsked - 1));
  EXPECT_EQ(future, Policy());
}

TEST(JixT9QAVideoRecoveryPolicy, BeginsOnlyWhileTheSamePageIsFlowingAgain) {
  struct Row {
    const char* name;
    bool active;
    bool connected;
    bool switchSafe;
    std::optional<JixT9StageContext> context;
    std::optional<std::int64_t> current;
  };
  // Each row breaks exactly one condition of begin; for a reconnect request, a reader session
  // other than the exact page counts as a mismatch.
  const Row rows[] = {
      {"inactive", false, true, true, pageContext(), kTable},
      {"still disconnected", true, false, true, pageContext(), kTable},
      {"switch in flight", true, true, false, pageContext(), kTable},
      {"another reader session", true, true, true, test::reboundContext(), kTable},
      {"no context", true, true, true, std::nullopt, kTable},
      {"another table", true, true, true, pageContext(), 8},
  };
  for (const auto& row : rows) {
    auto policy = scheduled();
    EXPECT_FALSE(policy.begin(kAsked + 1'000, row.active, row.connected, row.switchSafe, row.context, row.current))
        << row.name;
    EXPECT_TRUE(policy.pending()) << row.name << ": a refusal keeps the request";
  }
}

TEST(JixT9QAVideoRecoveryPolicy, ARequestAfterAReloadFollowsThePageToItsNewReader) {
  auto otherNonce = test::reboundContext();
  otherNonce.nonce = test::kOtherNonce;
  auto otherView = test::reboundContext();
  otherView.owner = "web-view-2";
  struct Row {
    const char* name;
    Policy::Cause cause;
    JixT9StageContext reader;
    bool begins;
  };
  // Only a reload request may follow the page to a new reader, and only one that keeps owner,
  // member and nonce while session or frame change. A new nonce or another web view is refused,
  // and a reconnect request never moves.
  const Row rows[] = {
      {"reloaded, new reader of the same web view", Policy::Cause::reload, test::reboundContext(), true},
      {"reloaded, another nonce", Policy::Cause::reload, otherNonce, false},
      {"reloaded, another web view", Policy::Cause::reload, otherView, false},
      {"reconnected, new reader session", Policy::Cause::reconnect, test::reboundContext(), false},
  };
  for (const auto& row : rows) {
    Policy policy;
    policy.schedule(pageContext(), kTable, kAsked, row.cause);
    auto attempt = policy.begin(kAsked + 1'000, true, true, true, row.reader, kTable);
    ASSERT_EQ(attempt.has_value(), row.begins) << row.name;
    // A successful begin rewrites the pending context to the new reader, so later attempts aim at
    // it; a refusal keeps the original page context.
    EXPECT_EQ(policy.pending()->context, row.begins ? row.reader : pageContext()) << row.name;
    if (attempt) {
      EXPECT_EQ(attempt->pending.context, row.reader) << row.name;
    }
  }
}

// Spacing counts from the start of the previous attempt. It began at kAsked + 1,000, so 4,999 ms
// later is refused and 5,000 ms later is accepted.
TEST(JixT9QAVideoRecoveryPolicy, BlockedKeepsTheRequestAndSpacesTheNextAttempt) {
  auto policy = scheduled();
  auto attempt = beginFlowing(policy, kAsked + 1'000);
  ASSERT_TRUE(attempt);
  EXPECT_FALSE(beginFlowing(policy, kAsked + 2'000)) << "one attempt in flight at a time";
  policy.finish(*attempt, "blocked");
  EXPECT_TRUE(policy.pending());
  EXPECT_FALSE(policy.inFlight());
  EXPECT_FALSE(beginFlowing(policy, kAsked + 1'000 + 4'999));
  EXPECT_TRUE(beginFlowing(policy, kAsked + 1'000 + 5'000));
}

TEST(JixT9QAVideoRecoveryPolicy, AnyOtherAnswerEndsTheRequest) {
  // Every answer other than blocked, including uncertain, clears the request, the attempt and its
  // timestamp together.
  for (const char* state : {"already", "started", "uncertain"}) {
    auto policy = scheduled();
    auto attempt = beginFlowing(policy, kAsked + 1'000);
    ASSERT_TRUE(attempt);
    policy.finish(*attempt, state);
    EXPECT_EQ(policy, Policy()) << state;
  }
}

TEST(JixT9QAVideoRecoveryPolicy, FinishingAnotherAttemptChangesNothing) {
  auto policy = scheduled();
  auto attempt = beginFlowing(policy, kAsked + 1'000);
  ASSERT_TRUE(attempt);
  // An attempt that differs from the one in flight only by 1 ms in startedAt does not match, so
  // finish must leave every field alone even for an ending answer.
  auto stranger = *attempt;
  stranger.startedAt += 1;
  auto before = policy;
  policy.finish(stranger, "started");
  EXPECT_EQ(policy, before);
}

TEST(JixT9QAVideoRecoveryPolicy, MaintainDropsARequestThatNoLongerApplies) {
  struct Row {
    const char* name;
    std::int64_t now;
    bool workspaceReady;
    bool hasGameWindow;
    std::optional<std::string> game;
    bool kept;
  };
  // maintain keeps the request only while all of these hold: it is under 60,000 ms old and not
  // dated ahead, the workspace is ready, the game window exists, and the detected game is
  // T9-Baccarat or not yet known.
  const Row rows[] = {
      {"T9 page, young request", kAsked + 59'999, true, true, "T9-Baccarat", true},
      {"game not detected yet", kAsked + 1'000, true, true, std::nullopt, true},
      {"request 60,000 ms old", kAsked + 60'000, true, true, "T9-Baccarat", false},
      {"request dated in the future", kAsked - 1, true, true, "T9-Baccarat", false},
      {"workspace not ready", kAsked + 1'000, false, true, "T9-Baccarat", false},
      {"game window gone", kAsked + 1'000, true, false, "T9-Baccarat", false},
      {"another game", kAsked + 1'000, true, true, "DG-Baccarat", false},
  };
  for (const auto& row : rows) {
    auto policy = scheduled();
    policy.maintain(row.now, row.workspaceReady, row.hasGameWindow, row.game);
    EXPECT_EQ(policy.pending().has_value(), row.kept) << row.name;
  }
}

}  // namespace
}  // namespace jix::baccarat
