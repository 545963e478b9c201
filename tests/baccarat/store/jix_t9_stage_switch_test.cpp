/*
 * Tests JixT9StageSwitch, which runs one approved table move at a time. begin turns a fresh,
 * unused approval into preparing, and page answers through result lead to sent, failed, uncertain
 * or observed. Read-backs via observe or acknowledgeObserved complete it, while timeout,
 * invalidate, abandon and observeElsewhere end it uncertain or unconfirmed. Each JixT9Moment
 * carries wall and uptime milliseconds: the move's own deadlines run on uptime, and page-stamped
 * read times are held against wall time. begin consumes the approval id, so one id starts at most
 * one move.
 */
#include "baccarat/store/jix_t9_stage_switch.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>

#include "baccarat/store/t9_test_contexts.hpp"

namespace jix::baccarat {
namespace {

using Phase = JixT9StageSwitch::Phase;
using test::at;
using test::kApprovedAt;
using test::pageContext;

// Target table of test::approval(); 7 serves as a table other than the target.
constexpr std::int64_t kTarget = 12;

// When the moves of the fixture begin: a move's own intervals count from here.
constexpr std::int64_t kBegun = kApprovedAt + 1'000;

class JixT9StageSwitchTest : public ::testing::Test {
 protected:
  // A move that began one second after approval.
  JixT9StageSwitch begun() {
    JixT9StageSwitch machine;
    // Every fixture move begins here, so kBegun anchors the uptime deadlines that later checks
    // measure.
    EXPECT_TRUE(machine.begin(test::approval(), at(kBegun)));
    return machine;
  }
  JixT9StageSwitch sent() {
    auto machine = begun();
    // A sent answer from the exact page moves preparing to sent and confirms the dispatch.
    machine.result(test::approval().id, pageContext(), "sent");
    EXPECT_EQ(machine.phase(), Phase::sent);
    return machine;
  }
  JixT9StageSwitch uncertain(bool confirmed) {
    auto machine = begun();
    // An answer word the machine does not know moves preparing to uncertain. With confirmed set, a
    // late sent follows; it only confirms the dispatch and keeps the phase uncertain.
    machine.result(test::approval().id, pageContext(), "error");
    EXPECT_EQ(machine.phase(), Phase::uncertain);
    if (confirmed) machine.result(test::approval().id, pageContext(), "sent");
    return machine;
  }
};

// An idle machine has no approval, shows no text or status, and can start.
TEST_F(JixT9StageSwitchTest, ANewSwitchIsIdleAndSilent) {
  JixT9StageSwitch machine;
  EXPECT_EQ(machine.phase(), Phase::idle);
  EXPECT_FALSE(machine.approval());
  EXPECT_EQ(machine.detail(), "");
  EXPECT_EQ(machine.headline(), "");
  EXPECT_TRUE(machine.canStart());
  EXPECT_FALSE(machine.busy());
  EXPECT_FALSE(machine.statusVisible(true, kTarget));
}

TEST_F(JixT9StageSwitchTest, BeginsOnlyWithinFiveSecondsOfApproval) {
  struct Row {
    const char* name;
    std::int64_t offset;
    bool expected;
  };
  // The begin window is half-open at the approval time: 0 to 4,999 ms later begins, while 5,000 ms
  // or any earlier time refuses. A refusal consumes no id.
  const Row rows[] = {
      {"at approval", 0, true},
      {"4,999 ms later", 4'999, true},
      {"5,000 ms later", 5'000, false},
      {"before approval", -1, false},
  };
  for (const auto& row : rows) {
    JixT9StageSwitch machine;
    EXPECT_EQ(machine.begin(test::approval(), at(kApprovedAt + row.offset)), row.expected) << row.name;
    EXPECT_EQ(machine.phase(), row.expected ? Phase::preparing : Phase::idle) << row.name;
    EXPECT_EQ(machine.consumed().size(), row.expected ? 1u : 0u) << row.name;
  }
}

TEST_F(JixT9StageSwitchTest, RefusesAnInvalidApproval) {
  auto approval = test::approval();
  approval.round = std::string(19, '1');
  JixT9StageSwitch machine;
  EXPECT_FALSE(machine.begin(approval, at(kApprovedAt)));
  // A refused invalid approval leaves every field at its default.
  EXPECT_EQ(machine, JixT9StageSwitch());
}

TEST_F(JixT9StageSwitchTest, AnApprovalIdBeginsAtMostOneMoveEver) {
  auto machine = sent();
  machine.observe(pageContext(), kTarget, kApprovedAt + 1'500, at(kApprovedAt + 2'000));
  ASSERT_EQ(machine.phase(), Phase::completed);
  ASSERT_TRUE(machine.canStart());

  // Completed permits a new start, yet the same id is refused because it was consumed; a new id
  // begins and resets dispatchConfirmed.
  EXPECT_FALSE(machine.begin(test::approval(), at(kApprovedAt + 2'000)));
  EXPECT_EQ(machine.phase(), Phase::completed);

  auto next = test::approval("11111111-2222-3333-4444-555555555555");
  next.approvedAt = kApprovedAt + 2'000;
  EXPECT_TRUE(machine.begin(next, at(kApprovedAt + 2'000)));
  EXPECT_FALSE(machine.dispatchConfirmed());
  EXPECT_EQ(machine.consumed().size(), 2u);
}

TEST_F(JixT9StageSwitchTest, KeepsTheNewestFewThousandConsumedIds) {
  const auto idOf = [](std::size_t n) {
    char text[40];
    // Each n gives a distinct lowercase id in UUID layout, with n in the first eight hex digits,
    // so every approval stays valid.
    std::snprintf(text, sizeof text, "%08zx-0000-4000-8000-000000000000", n);
    return std::string(text);
  };
  JixT9StageSwitch machine;
  // One move more than the cap, each ending failed so that the next may begin.
  const std::size_t moves = JixT9StageSwitch::kMaxConsumedIds + 1;
  for (std::size_t n = 0; n < moves; ++n) {
    auto approval = test::approval(idOf(n));
    ASSERT_TRUE(machine.begin(approval, at(kApprovedAt))) << n;
    machine.result(approval.id, pageContext(), "blocked");
    ASSERT_EQ(machine.phase(), Phase::failed);
  }
  // The set is trimmed oldest first: only the first id falls out, and an id still held cannot
  // begin again.
  EXPECT_EQ(machine.consumed().size(), JixT9StageSwitch::kMaxConsumedIds);
  EXPECT_FALSE(machine.consumed().contains(idOf(0))) << "the oldest goes first";
  EXPECT_TRUE(machine.consumed().contains(idOf(1)));
  EXPECT_TRUE(machine.consumed().contains(idOf(moves - 1)));
  EXPECT_FALSE(machine.begin(test::approval(idOf(1)), at(kApprovedAt)));
}

TEST_F(JixT9StageSwitchTest, ABusyOrUnresolvedMoveCannotBeReplaced) {
  auto machine = begun();
  auto next = test::approval("11111111-2222-3333-4444-555555555555");
  // Neither a preparing nor an uncertain move can be replaced, and a refused begin leaves the new
  // id unconsumed for later use.
  EXPECT_FALSE(machine.begin(next, at(kApprovedAt + 1'000)));
  auto resting = uncertain(false);
  EXPECT_FALSE(resting.begin(next, at(kApprovedAt + 1'000)));
  EXPECT_FALSE(resting.consumed().contains(next.id));
}

TEST_F(JixT9StageSwitchTest, PageAnswersMoveAPreparingSwitch) {
  struct Row {
    const char* name;
    bool earlyReadback;
    const char* state;
    Phase phase;
    const char* detail;
  };
  // Rows with earlyReadback observe the target while still preparing; the read is held and the
  // page's answer then decides. sent completes the move, while blocked or an unknown word makes it
  // observed. dispatchConfirmed is true only for sent.
  const Row rows[] = {
      {"sent", false, "sent", Phase::sent, "等待遊戲回報目前桌號。"},
      {"sent after read-back", true, "sent", Phase::completed, "已讀回遊戲目前桌號。"},
      {"blocked", false, "blocked", Phase::failed, "遊戲狀態已變更或仍有操作，請重新確認。"},
      {"blocked after read-back", true, "blocked", Phase::observed, "遊戲目前在此桌，切桌原因仍待確認。"},
      {"uncertain", false, "uncertain", Phase::uncertain, "結果尚未確認，不會自動重送。"},
      {"unknown word after read-back", true, "weird", Phase::observed, "遊戲目前在此桌，切桌原因仍待確認。"},
  };
  for (const auto& row : rows) {
    auto machine = begun();
    if (row.earlyReadback) {
      machine.observe(pageContext(), kTarget, kApprovedAt + 1'200, at(kApprovedAt + 1'300));
      ASSERT_TRUE(machine.earlyObservation()) << row.name;
      ASSERT_EQ(machine.phase(), Phase::preparing) << row.name;
    }
    machine.result(test::approval().id, pageContext(), row.state);
    EXPECT_EQ(machine.phase(), row.phase) << row.name;
    EXPECT_EQ(machine.detail(), row.detail) << row.name;
    EXPECT_EQ(machine.dispatchConfirmed(), std::string(row.state) == "sent") << row.name;
  }
}

TEST_F(JixT9StageSwitchTest, IgnoresAnswersForAnotherMoveOrPage) {
  auto reference = begun();
  auto machine = reference;
  // An answer with another id, or from a rebound context instead of the exact page, changes
  // nothing; an idle machine ignores answers entirely.
  machine.result("11111111-2222-3333-4444-555555555555", pageContext(), "sent");
  EXPECT_EQ(machine, reference);
  machine.result(test::approval().id, test::reboundContext(), "sent");
  EXPECT_EQ(machine, reference);

  JixT9StageSwitch empty;
  empty.result(test::approval().id, pageContext(), "sent");
  EXPECT_EQ(empty, JixT9StageSwitch());
}

TEST_F(JixT9StageSwitchTest, SentLateToAnUnresolvedMoveOnlyConfirmsTheDispatch) {
  // While uncertain, a late blocked changes nothing and a late sent only records the dispatch;
  // phase and detail stay as they were.
  auto machine = uncertain(false);
  auto detail = machine.detail();
  machine.result(test::approval().id, pageContext(), "blocked");
  EXPECT_FALSE(machine.dispatchConfirmed());
  machine.result(test::approval().id, pageContext(), "sent");
  EXPECT_TRUE(machine.dispatchConfirmed());
  EXPECT_EQ(machine.phase(), Phase::uncertain);
  EXPECT_EQ(machine.detail(), detail);
}

TEST_F(JixT9StageSwitchTest, ReadbackTimesHaveExactEdges) {
  struct Row {
    const char* name;
    std::int64_t checkedAt;
    std::int64_t now;
    bool completes;
  };
  constexpr std::int64_t kNow = kApprovedAt + 3'000;
  // Freshness while sent: checkedAt must be after approvedAt, at most 1,000 ms ahead of the wall
  // time, and less than 6,000 ms old. For example, a read checked at approvedAt + 1 and observed
  // at approvedAt + 6,000 is 5,999 ms old and completes.
  const Row rows[] = {
      {"checked at approval", kApprovedAt, kApprovedAt + 10, false},
      {"checked 1 ms after approval", kApprovedAt + 1, kApprovedAt + 10, true},
      {"1,000 ms in the future", kNow + 1'000, kNow, true},
      {"1,001 ms in the future", kNow + 1'001, kNow, false},
      {"5,999 ms old", kApprovedAt + 1, kApprovedAt + 6'000, true},
      {"6,000 ms old", kApprovedAt + 1, kApprovedAt + 6'001, false},
  };
  for (const auto& row : rows) {
    auto machine = sent();
    machine.observe(pageContext(), kTarget, row.checkedAt, at(row.now));
    EXPECT_EQ(machine.phase(), row.completes ? Phase::completed : Phase::sent) << row.name;
  }
}

TEST_F(JixT9StageSwitchTest, ReadbackOfAnotherTableIsIgnored) {
  auto machine = sent();
  // A read-back of a table other than the target leaves sent unchanged.
  machine.observe(pageContext(), 7, kApprovedAt + 1'500, at(kApprovedAt + 2'000));
  EXPECT_EQ(machine.phase(), Phase::sent);
}

TEST_F(JixT9StageSwitchTest, AReboundReaderCountsOnlyForAnUnresolvedMoveWithinTwoMinutes) {
  auto rebound = test::reboundContext();

  auto inFlight = sent();
  // While sent, a rebound reader's read-back is ignored; only an unresolved move accepts one.
  inFlight.observe(rebound, kTarget, kApprovedAt + 1'500, at(kApprovedAt + 2'000));
  EXPECT_EQ(inFlight.phase(), Phase::sent);

  struct Row {
    const char* name;
    std::int64_t now;
    bool confirmed;
    Phase expected;
  };
  // For an uncertain move, a rebound reader with the same nonce completes a confirmed dispatch and
  // turns an unconfirmed one into observed. Once 120,000 ms of uptime have passed since begin, it
  // is ignored.
  const Row rows[] = {
      {"confirmed, 119,999 ms after the move began", kBegun + 119'999, true, Phase::completed},
      {"unconfirmed", kBegun + 30'000, false, Phase::observed},
      {"120,000 ms after the move began", kBegun + 120'000, true, Phase::uncertain},
  };
  for (const auto& row : rows) {
    auto machine = uncertain(row.confirmed);
    machine.observe(rebound, kTarget, row.now - 100, at(row.now));
    EXPECT_EQ(machine.phase(), row.expected) << row.name;
  }

  auto otherNonce = rebound;
  otherNonce.nonce = test::kOtherNonce;
  auto machine = uncertain(true);
  // A rebound reader with another nonce is not the same owned view and is ignored.
  machine.observe(otherNonce, kTarget, kApprovedAt + 5'000, at(kApprovedAt + 5'100));
  EXPECT_EQ(machine.phase(), Phase::uncertain);
}

TEST_F(JixT9StageSwitchTest, UnresolvedMoveCompletesOnlyOnAFreshReadbackOfAConfirmedDispatch) {
  struct Row {
    const char* name;
    std::int64_t age;
    Phase expected;
    const char* detail;
  };
  // From observed with a confirmed dispatch, the read-back must be under 1,500 ms old, a tighter
  // bound than the 6,000 ms that applies while sent.
  const Row rows[] = {
      {"1,499 ms old", 1'499, Phase::completed, "已讀回遊戲目前桌號。"},
      {"1,500 ms old", 1'500, Phase::observed, "遊戲目前在此桌，切桌原因仍待確認。"},
  };
  for (const auto& row : rows) {
    auto machine = begun();
    machine.observe(pageContext(), kTarget, kApprovedAt + 1'100, at(kApprovedAt + 1'200));
    machine.result(test::approval().id, pageContext(), "blocked");
    machine.result(test::approval().id, pageContext(), "sent");
    ASSERT_EQ(machine.phase(), Phase::observed);
    ASSERT_TRUE(machine.dispatchConfirmed());
    constexpr std::int64_t kNow = kApprovedAt + 4'000;
    machine.observe(pageContext(), kTarget, kNow - row.age, at(kNow));
    EXPECT_EQ(machine.phase(), row.expected) << row.name;
    EXPECT_EQ(machine.detail(), row.detail) << row.name;
  }
}

TEST_F(JixT9StageSwitchTest, TimesOutTwelveSecondsAfterItBegan) {
  // Both preparing and sent become uncertain at exactly 12,000 ms after begin, while 11,999 ms
  // leaves them unchanged; a completed move ignores timeouts.
  for (bool dispatched : {false, true}) {
    auto machine = dispatched ? sent() : begun();
    auto before = machine.phase();
    machine.timeout(at(kBegun + 11'999));
    EXPECT_EQ(machine.phase(), before);
    machine.timeout(at(kBegun + 12'000));
    EXPECT_EQ(machine.phase(), Phase::uncertain);
    EXPECT_EQ(machine.detail(), "尚未讀回桌號，不會自動重送。");
  }
  auto resting = sent();
  resting.observe(pageContext(), kTarget, kApprovedAt + 1'500, at(kApprovedAt + 2'000));
  resting.timeout(at(kApprovedAt + 60'000));
  EXPECT_EQ(resting.phase(), Phase::completed);
}

TEST_F(JixT9StageSwitchTest, AMoveTimesItsOwnIntervalsOnTheMonotonicClock) {
  // The wall clock is set back, then forward, during the move: only the uptime since the move
  // began decides its timeout.
  auto setBack = sent();
  setBack.timeout({.wallMs = kApprovedAt - 2'000, .uptimeMs = kBegun + 12'000});
  EXPECT_EQ(setBack.phase(), Phase::uncertain);
  auto setForward = sent();
  setForward.timeout({.wallMs = kApprovedAt + 3'600'000, .uptimeMs = kBegun + 11'999});
  EXPECT_EQ(setForward.phase(), Phase::sent);

  // A rebound reader's read-back is timed by the page, held against the wall time; the window in
  // which it may still settle the move counts on the uptime.
  for (const auto& [uptime, expected] :
       {std::pair{kBegun + 119'999, Phase::completed}, std::pair{kBegun + 120'000, Phase::uncertain}}) {
    auto machine = uncertain(true);
    machine.observe(test::reboundContext(), kTarget, kApprovedAt + 5'000,
                    {.wallMs = kApprovedAt + 5'100, .uptimeMs = uptime});
    EXPECT_EQ(machine.phase(), expected) << uptime - kBegun;
  }
}

TEST_F(JixT9StageSwitchTest, ALateReadbackOfASentMoveStillCompletesAfterTheTimeout) {
  // The timeout is applied first, then the confirmed dispatch and a fresh read-back complete it.
  auto machine = sent();
  machine.observe(pageContext(), kTarget, kBegun + 12'400, at(kBegun + 12'500));
  EXPECT_EQ(machine.phase(), Phase::completed);

  auto unconfirmed = begun();
  // Without a sent answer, the same read after the deadline only reaches observed.
  unconfirmed.observe(pageContext(), kTarget, kBegun + 12'400, at(kBegun + 12'500));
  EXPECT_EQ(unconfirmed.phase(), Phase::observed);
}

TEST_F(JixT9StageSwitchTest, AcknowledgeNeedsTheSameOwnerAConnectedReviewedFreshTarget) {
  struct Row {
    const char* name;
    JixT9StageContext context;
    std::int64_t table;
    std::int64_t checkedAt;
    std::int64_t now;
    bool connected;
    bool needsReview;
    bool expected;
  };
  auto otherNonce = test::reboundContext();
  otherNonce.nonce = test::kOtherNonce;
  auto otherView = pageContext();
  otherView.owner = "web-view-2";
  constexpr std::int64_t kNow = kApprovedAt + 200'000;
  // Acknowledging needs all of these: an uncertain move, the same owner (a renewed nonce of the
  // same web view passes), a connected reader and no pending review. It also needs the target
  // table and a read that is after approval, not ahead of now, and under 1,500 ms old.
  const Row rows[] = {
      {"fresh read-back", pageContext(), kTarget, kNow - 1'499, kNow, true, false, true},
      {"new nonce of the same web view", otherNonce, kTarget, kNow, kNow, true, false, true},
      {"another web view", otherView, kTarget, kNow, kNow, true, false, false},
      {"needs review", pageContext(), kTarget, kNow, kNow, true, true, false},
      {"disconnected", pageContext(), kTarget, kNow, kNow, false, false, false},
      {"another table", pageContext(), 7, kNow, kNow, true, false, false},
      {"1,500 ms old", pageContext(), kTarget, kNow - 1'500, kNow, true, false, false},
      {"checked in the future", pageContext(), kTarget, kNow + 1, kNow, true, false, false},
      {"checked at approval", pageContext(), kTarget, kApprovedAt, kApprovedAt + 10, true, false, false},
  };
  for (const auto& row : rows) {
    auto machine = uncertain(false);
    EXPECT_EQ(
        machine.acknowledgeObserved(row.context, row.table, row.checkedAt, at(row.now), row.connected, row.needsReview),
        row.expected)
        << row.name;
    EXPECT_EQ(machine.phase(), row.expected ? Phase::completed : Phase::uncertain) << row.name;
    if (row.expected) {
      EXPECT_EQ(machine.detail(), "已核對目前桌號。") << row.name;
    }
  }

  auto busy = begun();
  // A move still preparing cannot be acknowledged and stays preparing.
  EXPECT_FALSE(
      busy.acknowledgeObserved(pageContext(), kTarget, kApprovedAt + 1'100, at(kApprovedAt + 1'200), true, false));
  EXPECT_EQ(busy.phase(), Phase::preparing);
}

TEST_F(JixT9StageSwitchTest, InvalidateTurnsOnlyABusyMoveWithTheSameIdUncertain) {
  auto machine = sent();
  // invalidate acts only on a busy move with its own id, turning sent into uncertain; another id,
  // or a failed move, is left alone.
  machine.invalidate("11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(machine.phase(), Phase::sent);
  machine.invalidate(test::approval().id);
  EXPECT_EQ(machine.phase(), Phase::uncertain);
  EXPECT_EQ(machine.detail(), "連線或帳號已變更，請先查看遊戲桌號。");

  auto failed = begun();
  failed.result(test::approval().id, pageContext(), "blocked");
  failed.invalidate(test::approval().id);
  EXPECT_EQ(failed.phase(), Phase::failed);
}

TEST_F(JixT9StageSwitchTest, AMoveWhoseWebViewIsGoneEndsUnconfirmedAndFreesTheNextMove) {
  const auto id = test::approval().id;
  struct Row {
    const char* name;
    std::function<JixT9StageSwitch()> make;
  };
  // Every unsettled phase the fixture can reach: preparing, sent, uncertain with a confirmed
  // dispatch, and observed.
  const Row unsettled[] = {
      {"preparing", [this] { return begun(); }},
      {"sent", [this] { return sent(); }},
      {"uncertain", [this] { return uncertain(true); }},
      {"observed",
       [&] {
         auto machine = begun();
         machine.observe(pageContext(), kTarget, kApprovedAt + 1'100, at(kBegun + 200));
         machine.result(id, pageContext(), "blocked");
         EXPECT_EQ(machine.phase(), Phase::observed);
         return machine;
       }},
  };
  auto next = test::approval("11111111-2222-3333-4444-555555555555");
  next.approvedAt = kBegun + 5'000;
  for (const auto& row : unsettled) {
    auto machine = row.make();
    // abandon with another move's id leaves the move alone. With its own id the move becomes
    // unconfirmed, stays visible while disconnected, and frees the machine for the next approval.
    machine.abandon("11111111-2222-3333-4444-555555555555");
    EXPECT_NE(machine.phase(), Phase::unconfirmed) << row.name << ": another move's id";
    machine.abandon(id);
    EXPECT_EQ(machine.phase(), Phase::unconfirmed) << row.name;
    EXPECT_EQ(machine.detail(), "遊戲頁已關閉，切桌結果未確認，請先查看遊戲桌號。") << row.name;
    EXPECT_EQ(machine.headline(), "切桌結果未確認") << row.name;
    EXPECT_TRUE(machine.statusVisible(false, std::nullopt)) << row.name;
    EXPECT_FALSE(machine.busy()) << row.name;
    EXPECT_TRUE(machine.canStart()) << row.name;

    // Nothing of the old move can settle it any more, and its approval never begins again.
    const auto ended = machine;
    machine.result(id, pageContext(), "sent");
    machine.observe(pageContext(), kTarget, kBegun + 1'000, at(kBegun + 1'100));
    EXPECT_FALSE(machine.acknowledgeObserved(pageContext(), kTarget, kBegun + 1'000, at(kBegun + 1'100), true, false));
    EXPECT_FALSE(machine.begin(test::approval(), at(kApprovedAt)));
    EXPECT_EQ(machine, ended) << row.name;
    // A new decision is a new move.
    EXPECT_TRUE(machine.begin(next, at(kBegun + 5'000))) << row.name;
    EXPECT_EQ(machine.phase(), Phase::preparing) << row.name;
  }

  // Completed and failed moves are settled, so abandon leaves them equal to before.
  for (const auto& settled : {sent(), uncertain(false)}) {
    auto machine = settled;
    if (machine.phase() == Phase::sent) {
      machine.observe(pageContext(), kTarget, kApprovedAt + 1'500, at(kApprovedAt + 2'000));
    } else {
      machine.result(id, pageContext(), "sent");
      machine.observe(pageContext(), kTarget, kBegun + 1'000, at(kBegun + 1'100));
    }
    ASSERT_EQ(machine.phase(), Phase::completed);
    const auto before = machine;
    machine.abandon(id);
    EXPECT_EQ(machine, before);
  }
  auto failed = begun();
  failed.result(id, pageContext(), "blocked");
  const auto before = failed;
  failed.abandon(id);
  EXPECT_EQ(failed, before);
}

TEST_F(JixT9StageSwitchTest, AReadOfAnotherTablePastTheDeadlineEndsAnUnsettledMoveUnconfirmed) {
  // Every read is one the page stamped as it was taken; `uptime` is how long after the move began.
  struct Row {
    const char* name;
    std::function<JixT9StageSwitch()> make;
    std::int64_t uptime;
    std::int64_t table;
    JixT9StageContext context;
    std::int64_t age;  // of the read, against the wall time then
    Phase expected;
  };
  auto otherWebView = pageContext();
  otherWebView.owner = "web-view-2";
  const auto unresolved = [this] { return uncertain(false); };
  const auto observed = [this] {
    auto machine = begun();
    machine.observe(pageContext(), kTarget, kApprovedAt + 1'100, at(kApprovedAt + 1'200));
    machine.result(test::approval().id, pageContext(), "blocked");
    return machine;
  };
  const auto busy = [this] { return sent(); };
  const auto failed = [this] {
    auto machine = begun();
    machine.result(test::approval().id, pageContext(), "blocked");
    return machine;
  };
  // A move ends unconfirmed only if all of these hold: it is unsettled, and the read shows a table
  // other than the target from the same owned view. The read must also be under 6,000 ms old, at
  // most 1,000 ms ahead, and taken at or after 12,000 ms of uptime since begin, where taken =
  // uptime - age. At uptime 12,500, an age of 501 gives 11,999 and stays uncertain, while 500
  // gives 12,000 and ends unconfirmed.
  const Row rows[] = {
      {"uncertain, 11,999 ms", unresolved, 11'999, 7, pageContext(), 0, Phase::uncertain},
      {"uncertain, 12,000 ms", unresolved, 12'000, 7, pageContext(), 0, Phase::unconfirmed},
      {"uncertain, an hour on", unresolved, 3'600'000, 7, pageContext(), 0, Phase::unconfirmed},
      {"observed, back on its table", observed, 12'000, 7, pageContext(), 0, Phase::unconfirmed},
      {"sent and still busy at the deadline", busy, 12'000, 7, pageContext(), 0, Phase::unconfirmed},
      {"a rebound reader of the same web view", unresolved, 12'000, 7, test::reboundContext(), 0, Phase::unconfirmed},
      {"another web view", unresolved, 12'000, 7, otherWebView, 0, Phase::uncertain},
      {"the target", unresolved, 12'000, kTarget, pageContext(), 0, Phase::uncertain},
      {"a read 5,999 ms old", unresolved, 18'000, 7, pageContext(), 5'999, Phase::unconfirmed},
      {"a read 6,000 ms old", unresolved, 18'000, 7, pageContext(), 6'000, Phase::uncertain},
      // The deadline holds for when the page took the read, not for when it arrived.
      {"taken 11,999 ms on, arriving at 12,500", unresolved, 12'500, 7, pageContext(), 501, Phase::uncertain},
      {"taken 12,000 ms on, arriving at 12,500", unresolved, 12'500, 7, pageContext(), 500, Phase::unconfirmed},
      {"a read 1,000 ms ahead", unresolved, 12'000, 7, pageContext(), -1'000, Phase::unconfirmed},
      {"a read 1,001 ms ahead", unresolved, 12'000, 7, pageContext(), -1'001, Phase::uncertain},
      {"failed stays failed", failed, 12'000, 7, pageContext(), 0, Phase::failed},
  };
  for (const auto& row : rows) {
    auto machine = row.make();
    // The wall clock was set back an hour meanwhile: only the monotonic time counts.
    const JixT9Moment now{.wallMs = kBegun - 3'600'000, .uptimeMs = kBegun + row.uptime};
    // The read's wall time is now's wall time minus its age, so the age is measured on the wall
    // clock while the deadline is measured on uptime.
    machine.observeElsewhere(row.context, row.table, now.wallMs - row.age, now);
    EXPECT_EQ(machine.phase(), row.expected) << row.name;
    if (row.expected != Phase::unconfirmed) continue;
    EXPECT_EQ(machine.detail(), "切桌結果未確認，請先查看遊戲桌號。") << row.name;
    EXPECT_EQ(machine.headline(), "切桌結果未確認") << row.name;
    EXPECT_TRUE(machine.statusVisible(true, 7)) << row.name;
    EXPECT_TRUE(machine.canStart()) << row.name;
    // Ending unconfirmed keeps the approval id consumed and frees the machine for a new move.
    EXPECT_TRUE(machine.consumed().contains(test::approval().id)) << row.name;
  }
}

TEST_F(JixT9StageSwitchTest, AReadBackAfterTheMoveEndedUnconfirmedCompletesOnlyAConfirmedDispatch) {
  // The game stayed on table 7 past the deadline, then showed the target; `uptime` is how long
  // after the move began the target was read.
  struct Row {
    const char* name;
    bool confirmed;
    JixT9StageContext context;
    std::int64_t uptime;
    std::int64_t age;  // of the read, against the wall time then
    Phase expected;
  };
  auto otherNonce = test::reboundContext();
  otherNonce.nonce = test::kOtherNonce;
  // After an unconfirmed end, a read of the target still completes the move if all of these hold:
  // the dispatch was confirmed, the read is under 1,500 ms old, it arrives before 120,000 ms of
  // uptime since begin, and it comes from the same owned view.
  const Row rows[] = {
      {"its own reader", true, pageContext(), 14'000, 0, Phase::completed},
      {"a rebound reader of the same web view", true, test::reboundContext(), 25'000, 0, Phase::completed},
      {"a read 1,499 ms old", true, pageContext(), 14'000, 1'499, Phase::completed},
      {"a read 1,500 ms old", true, pageContext(), 14'000, 1'500, Phase::unconfirmed},
      {"119,999 ms after the move began", true, pageContext(), 119'999, 0, Phase::completed},
      {"120,000 ms after the move began", true, pageContext(), 120'000, 0, Phase::unconfirmed},
      {"the page never said it sent", false, pageContext(), 14'000, 0, Phase::unconfirmed},
      {"the web view's page was replaced", true, otherNonce, 14'000, 0, Phase::unconfirmed},
  };
  for (const auto& row : rows) {
    auto machine = uncertain(row.confirmed);
    // First the move is ended unconfirmed, with a read of table 7 taken exactly at the 12,000 ms
    // deadline.
    machine.observeElsewhere(pageContext(), 7, kBegun + 12'000, at(kBegun + 12'000));
    ASSERT_EQ(machine.phase(), Phase::unconfirmed) << row.name;
    const JixT9Moment now{.wallMs = kBegun + row.uptime, .uptimeMs = kBegun + row.uptime};
    machine.observe(row.context, kTarget, now.wallMs - row.age, now);
    EXPECT_EQ(machine.phase(), row.expected) << row.name;
    EXPECT_TRUE(machine.consumed().contains(test::approval().id)) << row.name;
    if (row.expected == Phase::completed) {
      EXPECT_EQ(machine.headline(), "已切到 12 桌") << row.name;
      EXPECT_EQ(machine.detail(), "已讀回遊戲目前桌號。") << row.name;
    }
  }
}

TEST_F(JixT9StageSwitchTest, AStepOfTheWallClockMovesTheApprovalTimeReadBacksAreHeldAgainst) {
  auto machine = sent();
  // followWallClock shifts approvedAt by the wall-clock step, here back one hour. A read-back
  // stamped on the new clock two seconds after approval then still counts as after approval and
  // fresh.
  machine.followWallClock(-3'600'000);
  EXPECT_EQ(machine.approval()->approvedAt, kApprovedAt - 3'600'000);
  // A read-back stamped on the clock set back an hour, two seconds after the approval.
  const JixT9Moment now{.wallMs = kApprovedAt - 3'600'000 + 2'000, .uptimeMs = kBegun + 1'000};
  machine.observe(pageContext(), kTarget, now.wallMs, now);
  EXPECT_EQ(machine.phase(), Phase::completed);
}

TEST_F(JixT9StageSwitchTest, HeadlinesNameTheTargetWithoutSeparators) {
  auto machine = begun();
  // Headlines put the table number in as plain digits and differ for preparing, sent, completed,
  // observed, failed and uncertain.
  EXPECT_EQ(machine.headline(), "正在準備切桌");
  machine.result(test::approval().id, pageContext(), "sent");
  EXPECT_EQ(machine.headline(), "正在核對 12 桌");
  machine.observe(pageContext(), kTarget, kApprovedAt + 1'500, at(kApprovedAt + 2'000));
  EXPECT_EQ(machine.headline(), "已切到 12 桌");

  auto observed = begun();
  observed.observe(pageContext(), kTarget, kApprovedAt + 1'100, at(kApprovedAt + 1'200));
  observed.result(test::approval().id, pageContext(), "blocked");
  EXPECT_EQ(observed.headline(), "遊戲目前在 12 桌");

  auto failed = begun();
  failed.result(test::approval().id, pageContext(), "blocked");
  EXPECT_EQ(failed.headline(), "未能切桌");
  EXPECT_EQ(uncertain(false).headline(), "切桌結果待確認");
}

TEST_F(JixT9StageSwitchTest, ACompletedMoveIsShownOnlyWhileConnectedOnItsTarget) {
  // A move in flight is shown even while disconnected. Once completed, it is shown only while
  // connected and on the target; an uncertain move is shown regardless.
  auto machine = sent();
  EXPECT_TRUE(machine.statusVisible(false, std::nullopt));
  machine.observe(pageContext(), kTarget, kApprovedAt + 1'500, at(kApprovedAt + 2'000));
  ASSERT_EQ(machine.phase(), Phase::completed);
  EXPECT_TRUE(machine.statusVisible(true, kTarget));
  EXPECT_FALSE(machine.statusVisible(false, kTarget));
  EXPECT_FALSE(machine.statusVisible(true, 7));
  EXPECT_FALSE(machine.statusVisible(true, std::nullopt));
  EXPECT_TRUE(uncertain(false).statusVisible(false, std::nullopt));
}

}  // namespace
}  // namespace jix::baccarat
