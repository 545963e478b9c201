#include "baccarat/store/jix_t9_qa_recovery_policy.hpp"

#include <gtest/gtest.h>

#include "baccarat/store/t9_test_contexts.hpp"

namespace jix::baccarat {
namespace {

using Policy = JixT9QARecoveryPolicy;
using test::at;
using test::pageContext;

constexpr std::int64_t kLast = 1'700'000'000'000;  // the page's last message
constexpr std::int64_t kTable = 7;

// The message is placed on the monotonic clock at the uptime that `at` gives its time.
Policy::Snapshot snapshot(std::int64_t lastMessageAt = kLast, std::int64_t table = kTable) {
  return Policy::Snapshot{
      .context = pageContext(), .current = table, .lastMessageAt = lastMessageAt, .lastMessageUptimeMs = lastMessageAt};
}

// A policy that recorded a healthy page at kLast.
Policy observed() {
  Policy policy;
  policy.observe(snapshot(), at(kLast + 1'000));
  EXPECT_TRUE(policy.snapshot());
  return policy;
}

// The page gone silent: active, disconnected, no switch in flight, same page and table.
std::optional<Policy::Attempt> beginSilent(Policy& policy, std::int64_t now) {
  return policy.begin(at(now), true, false, true, pageContext(), kTable);
}

TEST(JixT9QARecoveryPolicy, ObservesOnlyARecentHealthyPage) {
  struct Row {
    const char* name;
    Policy::Snapshot snapshot;
    std::int64_t now;
    bool recorded;
  };
  auto invalidContext = snapshot();
  invalidContext.context.nonce = "short";
  const Row rows[] = {
      {"14,999 ms old", snapshot(), kLast + 14'999, true},
      {"15,000 ms old", snapshot(), kLast + 15'000, false},
      {"from the future", snapshot(), kLast - 1, false},
      {"table 0", snapshot(kLast, 0), kLast, false},
      {"table 1,000,000", snapshot(kLast, 1'000'000), kLast, false},
      {"no message yet", snapshot(0), 10, false},
      {"invalid context", invalidContext, kLast, false},
  };
  for (const auto& row : rows) {
    Policy policy;
    policy.observe(row.snapshot, at(row.now));
    EXPECT_EQ(policy.snapshot().has_value(), row.recorded) << row.name;
  }
}

TEST(JixT9QARecoveryPolicy, AnOlderMessageDoesNotReplaceANewerOne) {
  auto policy = observed();
  policy.observe(snapshot(kLast - 500), at(kLast + 1'000));
  EXPECT_EQ(policy.snapshot()->lastMessageAt, kLast);
  policy.observe(snapshot(kLast + 500), at(kLast + 1'000));
  EXPECT_EQ(policy.snapshot()->lastMessageAt, kLast + 500);
}

TEST(JixT9QARecoveryPolicy, ASnapshotOfAnotherTableOrPageStartsFromNothing) {
  for (bool otherTable : {true, false}) {
    auto policy = observed();
    ASSERT_TRUE(beginSilent(policy, kLast + 12'000));
    auto next = snapshot(kLast - 1'000);  // older, yet it wins because it is another page
    if (otherTable) {
      next.current = 8;
    } else {
      next.context = test::reboundContext();
    }
    policy.observe(next, at(kLast + 12'100));
    EXPECT_FALSE(policy.inFlight());
    EXPECT_FALSE(policy.lastAttemptAt());
    EXPECT_EQ(policy.snapshot(), next);
  }
}

TEST(JixT9QARecoveryPolicy, SilenceDecidesBetweenNothingReconnectAndReload) {
  struct Row {
    const char* name;
    std::int64_t silence;
    bool begins;
    bool allowReload;
  };
  const Row rows[] = {
      {"11,999 ms", 11'999, false, false},
      {"12,000 ms", 12'000, true, false},
      {"29,999 ms", 29'999, true, false},
      {"30,000 ms", 30'000, true, true},
  };
  for (const auto& row : rows) {
    auto policy = observed();
    auto attempt = beginSilent(policy, kLast + row.silence);
    ASSERT_EQ(attempt.has_value(), row.begins) << row.name;
    if (!attempt) continue;
    EXPECT_EQ(attempt->allowReload, row.allowReload) << row.name;
    EXPECT_EQ(attempt->startedAt, kLast + row.silence) << row.name;
    EXPECT_EQ(attempt->snapshot, snapshot()) << row.name;
    EXPECT_EQ(policy.inFlight(), attempt) << row.name;
    EXPECT_EQ(policy.lastAttemptAt(), kLast + row.silence) << row.name;
  }
}

TEST(JixT9QARecoveryPolicy, BeginsOnlyForAnInactiveSwitchOfTheSamePage) {
  struct Row {
    const char* name;
    bool active;
    bool connected;
    bool switchSafe;
    std::optional<JixT9StageContext> context;
    std::optional<std::int64_t> current;
  };
  const Row rows[] = {
      {"inactive", false, false, true, pageContext(), kTable},
      {"connected", true, true, true, pageContext(), kTable},
      {"switch in flight", true, false, false, pageContext(), kTable},
      {"another reader session", true, false, true, test::reboundContext(), kTable},
      {"no context", true, false, true, std::nullopt, kTable},
      {"another table", true, false, true, pageContext(), 8},
      {"no table", true, false, true, pageContext(), std::nullopt},
  };
  constexpr std::int64_t kNow = kLast + 40'000;
  for (const auto& row : rows) {
    auto policy = observed();
    EXPECT_FALSE(policy.eligible(at(kNow), row.active, row.connected, row.switchSafe, row.context, row.current))
        << row.name;
    EXPECT_FALSE(policy.begin(at(kNow), row.active, row.connected, row.switchSafe, row.context, row.current))
        << row.name;
    EXPECT_FALSE(policy.inFlight()) << row.name;
  }
  Policy empty;
  EXPECT_FALSE(beginSilent(empty, kNow));
}

TEST(JixT9QARecoveryPolicy, SilenceSpacingAndExpiryRunOnTheMonotonicClock) {
  // The table store placed the page's message on the monotonic clock when it took it, 1,000 ms
  // before the snapshot records it at uptime kUp; from then on only the uptime counts.
  constexpr std::int64_t kUp = 5'000'000;
  constexpr std::int64_t kHour = 3'600'000;
  auto heard = snapshot();
  heard.lastMessageUptimeMs = kUp - 1'000;
  Policy policy;
  policy.observe(heard, {.wallMs = kLast + 1'000, .uptimeMs = kUp});
  // Seen again after the wall clock was set back half a second, the message stays where it was.
  policy.observe(heard, {.wallMs = kLast + 500, .uptimeMs = kUp + 2'000});
  const auto silent = [&](std::int64_t wall, std::int64_t uptime) {
    return policy.begin({.wallMs = wall, .uptimeMs = uptime}, true, false, true, pageContext(), kTable);
  };
  EXPECT_FALSE(silent(kLast + kHour, kUp - 1'000 + 11'999)) << "a wall clock set forward starts nothing early";
  const auto attempt = silent(kLast - kHour, kUp - 1'000 + 12'000);
  ASSERT_TRUE(attempt) << "a wall clock set back holds nothing off";
  EXPECT_EQ(attempt->startedAt, kLast - kHour) << "the page's expiry counts from the wall time";
  EXPECT_EQ(attempt->startedUptimeMs, kUp + 11'000);

  const Policy::Attempt& running = *attempt;
  EXPECT_TRUE(policy.permits(running, {.wallMs = kLast + kHour, .uptimeMs = kUp + 11'000 + 9'999}, true, false, true,
                             pageContext(), kTable));
  policy.expire({.wallMs = kLast - 2 * kHour, .uptimeMs = kUp + 11'000 + 10'000});
  EXPECT_FALSE(policy.inFlight());
  EXPECT_EQ(policy.lastAttemptAt(), kUp + 11'000 + 10'000 + 25'000);
  EXPECT_FALSE(silent(kLast + kHour, kUp + 11'000 + 10'000 + 29'999));
  EXPECT_TRUE(silent(kLast - kHour, kUp + 11'000 + 10'000 + 30'000));
}

TEST(JixT9QARecoveryPolicy, AttemptsAreSpacedMoreThanFiveSecondsApart) {
  auto policy = observed();
  constexpr std::int64_t kStart = kLast + 12'000;
  auto first = beginSilent(policy, kStart);
  ASSERT_TRUE(first);
  EXPECT_FALSE(beginSilent(policy, kStart + 1'000)) << "one attempt in flight at a time";

  // Blocked: the spacing counts from the start.
  policy.finish(*first, at(kStart + 1'000), Policy::Outcome::blocked);
  EXPECT_EQ(policy.lastAttemptAt(), kStart);
  EXPECT_FALSE(beginSilent(policy, kStart + 4'999));
  EXPECT_TRUE(beginSilent(policy, kStart + 5'000));
}

TEST(JixT9QARecoveryPolicy, AStartedAttemptPausesTheNextForThirtySeconds) {
  auto policy = observed();
  constexpr std::int64_t kStart = kLast + 12'000;
  auto attempt = beginSilent(policy, kStart);
  ASSERT_TRUE(attempt);
  policy.finish(*attempt, at(kStart + 2'000), Policy::Outcome::startedOrUncertain);
  EXPECT_FALSE(policy.inFlight());
  EXPECT_EQ(policy.lastAttemptAt(), kStart + 27'000);
  EXPECT_FALSE(beginSilent(policy, kStart + 2'000 + 29'999));
  EXPECT_TRUE(beginSilent(policy, kStart + 2'000 + 30'000));
}

TEST(JixT9QARecoveryPolicy, AnswersCountByWhetherTheirCauseEndsByItself) {
  using Outcome = Policy::Outcome;
  struct Row {
    const char* state;
    const char* reason;
    Outcome expected;
  };
  const Row rows[] = {
      {"started", "reconnect", Outcome::startedOrUncertain},
      {"started", "reload", Outcome::reloadStarted},
      {"uncertain", "none", Outcome::startedOrUncertain},
      {"blocked", "throttled", Outcome::blocked},
      {"blocked", "closed-wait", Outcome::blocked},
      {"blocked", "reconnecting", Outcome::blocked},
      {"blocked", "expired", Outcome::blocked},
      {"blocked", "version", Outcome::blocked},
      {"blocked", "still-connected", Outcome::blocked},
      {"blocked", "chips", Outcome::refusedUntilChange},
      {"blocked", "pending", Outcome::refusedUntilChange},
      {"blocked", "tables", Outcome::refusedUntilChange},
      {"blocked", "game-state", Outcome::refusedUntilChange},
      {"blocked", "not-visible", Outcome::refusedUntilChange},
      {"blocked", "none", Outcome::refusedUntilChange},
  };
  Policy::Attempt reconnect{.snapshot = snapshot(), .startedAt = kLast + 12'000, .allowReload = false};
  for (const auto& row : rows) {
    EXPECT_EQ(Policy::outcomeOf(reconnect, row.state, row.reason), row.expected) << row.state << " " << row.reason;
  }
  // An attempt that allowed a reload may have reloaded the page even when its answer is unknown.
  auto reload = reconnect;
  reload.allowReload = true;
  EXPECT_EQ(Policy::outcomeOf(reload, "uncertain", "none"), Outcome::reloadStarted);
  EXPECT_EQ(Policy::outcomeOf(reload, "started", "reconnect"), Outcome::startedOrUncertain);
}

TEST(JixT9QARecoveryPolicy, RefusalsThatWaitForAChangeDoubleTheSpacingUntilTheReaderReportsOne) {
  const Policy::ReaderState reader{.lastMessageAt = kLast, .tableEventAt = kLast - 3'000};
  auto policy = observed();
  policy.readerReported(reader);
  std::int64_t start = kLast + 12'000;
  for (const std::int64_t spacing : {10'000, 20'000, 40'000, 80'000, 160'000, 180'000, 180'000}) {
    auto attempt = beginSilent(policy, start);
    ASSERT_TRUE(attempt) << spacing;
    policy.finish(*attempt, at(start + 500), Policy::Outcome::refusedUntilChange);
    policy.readerReported(reader);
    EXPECT_EQ(policy.backOffMs(), spacing);
    EXPECT_FALSE(beginSilent(policy, start + spacing - 1)) << spacing;
    start += spacing;
  }

  // A new event of the table ends the back-off; the ordinary spacing still holds.
  auto attempt = beginSilent(policy, start);
  ASSERT_TRUE(attempt);
  policy.finish(*attempt, at(start + 500), Policy::Outcome::refusedUntilChange);
  policy.readerReported({.lastMessageAt = kLast, .tableEventAt = start});
  EXPECT_FALSE(policy.backOffMs());
  EXPECT_FALSE(beginSilent(policy, start + 4'999));
  EXPECT_TRUE(beginSilent(policy, start + 5'000));

  // A started attempt ends it too, and so does a reset.
  for (const bool started : {true, false}) {
    auto backedOff = observed();
    auto refused = beginSilent(backedOff, kLast + 12'000);
    ASSERT_TRUE(refused);
    backedOff.finish(*refused, at(kLast + 12'500), Policy::Outcome::refusedUntilChange);
    ASSERT_TRUE(backedOff.backOffMs());
    if (started) {
      auto next = beginSilent(backedOff, kLast + 22'000);
      ASSERT_TRUE(next);
      backedOff.finish(*next, at(kLast + 22'500), Policy::Outcome::startedOrUncertain);
    } else {
      backedOff.reset();
    }
    EXPECT_FALSE(backedOff.backOffMs()) << started;
  }
}

TEST(JixT9QARecoveryPolicy, AReloadKeepsItsPauseForTheReloadedPageOnly) {
  constexpr std::int64_t kStart = kLast + 30'000;
  constexpr std::int64_t kAnswered = kStart + 1'000;
  const auto reloaded = [&](const JixT9StageContext& reader) {
    auto policy = observed();
    auto attempt = beginSilent(policy, kStart);
    EXPECT_TRUE(attempt && attempt->allowReload);
    policy.finish(*attempt, at(kAnswered), Policy::Outcome::reloadStarted);
    // The reloaded page's reader is heard from a second after the answer, under a new session and
    // frame (or under another nonce or web view); the tick that finds no reader resets the policy.
    policy.reset();
    auto next = snapshot(kAnswered + 1'000);
    next.context = reader;
    policy.observe(next, at(kAnswered + 1'000));
    return policy;
  };
  const auto silentOn = [&](Policy& policy, const JixT9StageContext& reader, std::int64_t now) {
    return policy.begin(at(now), true, false, true, reader, kTable);
  };

  auto same = reloaded(test::reboundContext());
  EXPECT_FALSE(silentOn(same, test::reboundContext(), kAnswered + 13'000));
  EXPECT_FALSE(silentOn(same, test::reboundContext(), kAnswered + 29'999));
  EXPECT_TRUE(silentOn(same, test::reboundContext(), kAnswered + 30'000));

  auto otherNonce = test::reboundContext();
  otherNonce.nonce = test::kOtherNonce;
  auto other = reloaded(otherNonce);
  EXPECT_TRUE(silentOn(other, otherNonce, kAnswered + 13'000)) << "another page owes nothing to the pause";

  // A started reconnect keeps no pause once the page is forgotten.
  auto policy = observed();
  auto attempt = beginSilent(policy, kLast + 12'000);
  ASSERT_TRUE(attempt);
  policy.finish(*attempt, at(kLast + 13'000), Policy::Outcome::startedOrUncertain);
  policy.reset();
  EXPECT_EQ(policy, Policy());
}

TEST(JixT9QARecoveryPolicy, FinishingAnAttemptNoLongerInFlightChangesNothing) {
  auto policy = observed();
  auto attempt = beginSilent(policy, kLast + 12'000);
  ASSERT_TRUE(attempt);
  policy.finish(*attempt, at(kLast + 13'000), Policy::Outcome::blocked);
  auto before = policy;
  policy.finish(*attempt, at(kLast + 14'000), Policy::Outcome::startedOrUncertain);
  EXPECT_EQ(policy, before);
}

TEST(JixT9QARecoveryPolicy, PermitsTheScriptForTenSecondsThenExpiresTheAttempt) {
  auto policy = observed();
  constexpr std::int64_t kStart = kLast + 12'000;
  auto attempt = beginSilent(policy, kStart);
  ASSERT_TRUE(attempt);
  EXPECT_TRUE(policy.permits(*attempt, at(kStart + 9'999), true, false, true, pageContext(), kTable));
  EXPECT_FALSE(policy.permits(*attempt, at(kStart + 10'000), true, false, true, pageContext(), kTable));
  EXPECT_FALSE(policy.permits(*attempt, at(kStart - 1), true, false, true, pageContext(), kTable));
  EXPECT_FALSE(policy.permits(*attempt, at(kStart + 1'000), true, true, true, pageContext(), kTable)) << "reconnected";

  policy.expire(at(kStart + 9'999));
  EXPECT_TRUE(policy.inFlight());
  policy.expire(at(kStart + 10'000));
  EXPECT_FALSE(policy.inFlight());
  EXPECT_EQ(policy.lastAttemptAt(), kStart + 10'000 + 25'000);
  EXPECT_FALSE(policy.permits(*attempt, at(kStart + 1'000), true, false, true, pageContext(), kTable));
}

TEST(JixT9QARecoveryPolicy, ResetForgetsEverything) {
  auto policy = observed();
  ASSERT_TRUE(beginSilent(policy, kLast + 12'000));
  policy.reset();
  EXPECT_EQ(policy, Policy());
}

}  // namespace
}  // namespace jix::baccarat
