/*
 * Exercises the ladder journal as a whole: starting runs for ladder-style budget sessions,
 * confirming one manual bet at a time into a run, settling or closing that bet, and checking
 * validity and the JSON file form. The fixture builds one session through ladderPlan and
 * startSession and opens a run for it in SetUp, so each fixture test begins with exactly one
 * unpaused run at stage zero. Tests copy the journal before a call they expect to be refused and
 * compare it afterwards with operator==, which shows a refusal leaves no partial change. Some
 * tests write runs.back().level directly to put the ladder at a chosen stage before a bet is
 * confirmed.
 */
#include "baccarat/store/jix_baccarat_ladder_journal.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

// Session start time for most runs; later events use offsets from it, and times before it count as
// earlier than the run.
constexpr std::int64_t kNow = 1'700'000'000'000;
// Short names for the two ways a result can be reported to settle.
constexpr auto kObserved = JixBaccaratLadderJournal::Result::observed;
constexpr auto kConflicting = JixBaccaratLadderJournal::Result::conflicting;

// Builds a ladder-style plan with three stages by default (multipliers 1, 2, 3, so stage indexes 0
// to 2) on the t9 platform; the money fields are fixed so session start accepts the plan.
JixBaccaratBudgetConfig ladderPlan(JixBaccaratLadderRule rule = JixBaccaratLadderRule::winUpLossReset,
                                   std::vector<std::int64_t> multipliers = {1, 2, 3},
                                   JixBaccaratPlatform platform = JixBaccaratPlatform::t9) {
  JixBaccaratBudgetConfig config;
  config.platform = platform;
  config.targetCents = 100'000;
  config.maxLossCents = 50'000;
  config.fixedCents = 1'000;
  config.riskBPS = 100;
  config.stakeStyle = JixBaccaratStakeStyle::ladder;
  config.ladderMultipliers = std::move(multipliers);
  config.ladderRule = rule;
  return config;
}

JixBaccaratBudgetSession startSession(const JixBaccaratBudgetConfig& config, std::int64_t now = kNow) {
  // The 200'000 here is what the first test expects as the run's baselineCents, and the last field
  // passes the platform code of the plan.
  const JixBaccaratWalletSnapshot wallet{7, 200'000, 100, 100'000, 100, true, now, std::string(code(config.platform))};
  auto session = JixBaccaratBudgetSession::start(config, wallet, now);
  // EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros only work in functions
  // returning void; callers rely on start succeeding for the configs they pass.
  EXPECT_TRUE(session.has_value());
  return *session;
}

class LadderJournalTest : public testing::Test {
 protected:
  // Every fixture test relies on this first run existing, so a failed start stops the test here.
  void SetUp() override { ASSERT_TRUE(journal_.start(session_)); }

  // Confirms on the fixture's session at table 7 with a 1'000 stake; the default time kNow + 10 is
  // after the run's start, and settle tests use it as the bet's confirmation time.
  bool confirm(std::string_view round, std::string_view side = "banker", std::int64_t at = kNow + 10) {
    return journal_.confirm(session_.id(), 7, round, side, 1'000, at);
  }
  // The newest run is the last element, since start appends.
  const JixBaccaratLadderRun& active() const { return journal_.runs.back(); }

  // session_ is declared before journal_, so it is built first and is ready when SetUp starts the
  // run.
  JixBaccaratBudgetSession session_ = startSession(ladderPlan());
  JixBaccaratLadderJournal journal_;
};

// ---- Starting and pausing ----

TEST_F(LadderJournalTest, StartOpensARunAtTheFirstStageAndPausesTheOlderOnes) {
  // A new run copies id, config and start time from the session and the baseline from the wallet,
  // starts at stage 0 and is not paused.
  ASSERT_EQ(journal_.runs.size(), 1U);
  EXPECT_EQ(active().id, session_.id());
  EXPECT_EQ(active().config, session_.config());
  EXPECT_EQ(active().baselineCents, 200'000);
  EXPECT_EQ(active().startedAt, kNow);
  EXPECT_EQ(active().level, 0);
  EXPECT_FALSE(active().paused);
  EXPECT_TRUE(journal_.valid());

  // Starting a second session pauses the older run, and only the newly appended run is left
  // unpaused.
  const JixBaccaratBudgetSession newer = startSession(ladderPlan(), kNow + 100);
  ASSERT_TRUE(journal_.start(newer));
  EXPECT_TRUE(journal_.runs.front().paused);
  EXPECT_FALSE(journal_.runs.back().paused);
  EXPECT_EQ(journal_.run(newer.id())->startedAt, kNow + 100);
  // Lookup by an id no run has gives an empty optional.
  EXPECT_FALSE(journal_.run("missing").has_value());
}

TEST_F(LadderJournalTest, StartRefusesAPendingBetAnotherStyleAndAKnownSession) {
  // The fixture's session already has a run, so starting it again is refused.
  EXPECT_FALSE(journal_.start(session_));

  // A plan with the fixed stake style is refused, since the journal only tracks ladder plans.
  JixBaccaratBudgetConfig fixed = ladderPlan();
  fixed.stakeStyle = JixBaccaratStakeStyle::fixed;
  EXPECT_FALSE(journal_.start(startSession(fixed)));

  // An unsettled bet blocks starting any new run, and the equality check shows nothing was paused
  // or appended.
  ASSERT_TRUE(confirm("500"));
  const JixBaccaratLadderJournal before = journal_;
  EXPECT_FALSE(journal_.start(startSession(ladderPlan())));
  EXPECT_EQ(journal_, before);
}

// Up to 64 runs are accepted; the 65th is refused, and comparing with the full copy shows no older
// run was dropped to make room.
TEST(LadderJournal, StartRefusesTheSixtyFifthRunWithoutEvictingAny) {
  JixBaccaratLadderJournal journal;
  for (int index = 0; index < 64; ++index) {
    ASSERT_TRUE(journal.start(startSession(ladderPlan(), kNow + index))) << index;
  }
  const JixBaccaratLadderJournal full = journal;
  EXPECT_FALSE(journal.start(startSession(ladderPlan(), kNow + 64)));
  EXPECT_EQ(journal, full);
}

// Pausing an empty journal leaves it equal to a default-built one.
TEST(LadderJournal, PauseMarksEveryRunAndAnEmptyJournalStaysEmpty) {
  JixBaccaratLadderJournal journal;
  journal.pause();
  EXPECT_EQ(journal, JixBaccaratLadderJournal{});
  ASSERT_TRUE(journal.start(startSession(ladderPlan())));
  journal.pause();
  EXPECT_TRUE(journal.runs.front().paused);
}

// ---- Recording bets ----

TEST_F(LadderJournalTest, ConfirmRecordsTheBetAtTheCurrentStage) {
  // The bet takes the run's stage at confirmation, so setting level to 2 first makes the recorded
  // bet carry 2.
  journal_.runs.back().level = 2;
  ASSERT_TRUE(confirm("900", "player"));
  const JixBaccaratManualBet& bet = active().bets.back();
  // Field order is table, round, side, stake, confirmedAt, level, then winner, settledAt, conflict
  // and unverifiedAt; the last four show an open, unsettled bet.
  EXPECT_EQ(bet, (JixBaccaratManualBet{7, "900", "player", 1'000, kNow + 10, 2, std::nullopt, std::nullopt, false,
                                       std::nullopt}));
  EXPECT_TRUE(journal_.hasPending());
  EXPECT_EQ(active().pending(), bet);
}

// Only one bet may wait at a time, and a table and round pair may be used once.
TEST_F(LadderJournalTest, ConfirmRefusesWhileABetWaitsAndForAKnownRound) {
  ASSERT_TRUE(confirm("500"));
  // Refused because round 500 is still waiting for its result.
  EXPECT_FALSE(confirm("501"));
  ASSERT_TRUE(journal_.settle(7, "500", "banker", kNow + 20));

  // Round 500 on table 7 is refused even after settling, because the pair is already recorded.
  EXPECT_FALSE(confirm("500"));
  // The same table and round is refused in a newer run as well.
  const JixBaccaratBudgetSession newer = startSession(ladderPlan(), kNow + 30);
  ASSERT_TRUE(journal_.start(newer));
  EXPECT_FALSE(journal_.confirm(newer.id(), 7, "500", "banker", 1'000, kNow + 40));
  // The same round number on table 8 is a different pair and is accepted.
  EXPECT_TRUE(journal_.confirm(newer.id(), 8, "500", "banker", 1'000, kNow + 40));
}

// None of these refused calls changes the journal, as the comparison below checks.
TEST_F(LadderJournalTest, ConfirmRefusesPausedUnknownAndEarlyRunsAndInvalidBets) {
  const JixBaccaratLadderJournal before = journal_;
  // A confirmation time one before the run's start is refused.
  EXPECT_FALSE(confirm("500", "banker", kNow - 1));
  EXPECT_FALSE(journal_.confirm("0f8fad5b-d9cb-469f-a165-70867728950e", 7, "500", "banker", 1'000, kNow));
  EXPECT_FALSE(confirm("500", "tie"));
  EXPECT_FALSE(confirm("000"));
  EXPECT_FALSE(journal_.confirm(session_.id(), 7, "500", "banker", 0, kNow + 10));
  EXPECT_EQ(journal_, before);

  // Once every run is paused, the fixture's run no longer takes bets.
  journal_.pause();
  EXPECT_FALSE(confirm("500"));
}

TEST_F(LadderJournalTest, ConfirmRefusesARoundOfAnotherPlatformSoTheJournalStaysUsable) {
  // A DG-form round in a T9 run would make the whole journal invalid and block every later
  // start and confirm of the origin.
  const JixBaccaratLadderJournal before = journal_;
  // The DG-form round and the twenty-character form are both refused in this t9 run, and the
  // journal stays valid so a plain round is still accepted afterwards.
  EXPECT_FALSE(confirm("123456789012R5"));
  EXPECT_FALSE(confirm("ABCDEFGHIJ0123456789"));
  EXPECT_EQ(journal_, before);
  EXPECT_TRUE(journal_.valid());
  EXPECT_TRUE(confirm("500"));
}

// Round form follows the run's platform: a dg run refuses the short numeric round that t9 accepts
// and takes the DG form.
TEST(LadderJournal, ConfirmAcceptsTheFormOfTheRunsOwnPlatform) {
  JixBaccaratLadderJournal journal;
  const JixBaccaratBudgetSession session =
      startSession(ladderPlan(JixBaccaratLadderRule::winUpLossReset, {1, 2}, JixBaccaratPlatform::dg));
  ASSERT_TRUE(journal.start(session));
  EXPECT_FALSE(journal.confirm(session.id(), 7, "500", "banker", 1'000, kNow));
  EXPECT_TRUE(journal.confirm(session.id(), 7, "123456789012R5", "banker", 1'000, kNow));
  EXPECT_TRUE(journal.valid());
}

// Validity of the whole journal gates both start and confirm.
TEST(LadderJournal, AnInvalidJournalRefusesStartAndConfirm) {
  JixBaccaratLadderJournal journal;
  const JixBaccaratBudgetSession session = startSession(ladderPlan());
  ASSERT_TRUE(journal.start(session));
  // Version 2 is enough to make the journal invalid.
  journal.version = 2;
  EXPECT_FALSE(journal.valid());
  EXPECT_FALSE(journal.confirm(session.id(), 7, "500", "banker", 1'000, kNow));
  EXPECT_FALSE(journal.start(startSession(ladderPlan())));
}

// ---- Settling ----

struct SettleCase {
  // Each row gives the stage before the bet, the reported winner, and the stage and paused flag
  // expected afterwards.
  const char* name;
  JixBaccaratLadderRule rule;
  std::int64_t stage;
  std::string winner;
  std::int64_t expectedStage;
  bool paused;

  // Gives gtest the row's name when it prints a failing parameter.
  friend void PrintTo(const SettleCase& row, std::ostream* out) { *out << row.name; }
};

class LadderJournalSettle : public testing::TestWithParam<SettleCase> {};

// Places the ladder at row.stage, confirms a banker bet so it records that stage, settles it with
// row.winner, then checks the new stage, the paused flag, the stored result and that nothing is
// left pending.
TEST_P(LadderJournalSettle, MovesTheStageByThePlansRule) {
  const SettleCase& row = GetParam();
  JixBaccaratLadderJournal journal;
  const JixBaccaratBudgetSession session = startSession(ladderPlan(row.rule, {1, 2, 3}));
  ASSERT_TRUE(journal.start(session));
  journal.runs.back().level = row.stage;
  ASSERT_TRUE(journal.confirm(session.id(), 7, "500", "banker", 1'000, kNow + 10));

  ASSERT_TRUE(journal.settle(7, "500", row.winner, kNow + 20));
  const JixBaccaratLadderRun& run = journal.runs.back();
  EXPECT_EQ(run.level, row.expectedStage);
  EXPECT_EQ(run.paused, row.paused);
  EXPECT_EQ(run.bets.back().winner, row.winner);
  EXPECT_EQ(run.bets.back().settledAt, kNow + 20);
  EXPECT_FALSE(journal.hasPending());
  EXPECT_TRUE(journal.valid());
}

constexpr auto kUp = JixBaccaratLadderRule::winUpLossReset;
constexpr auto kDown = JixBaccaratLadderRule::lossUpWinDown;

// All bets are on banker with three stages, so stage 2 is the top: under kUp a banker win at 2
// wraps to 0, and under kDown a player loss at 2 keeps stage 2 and pauses the run. Ties keep the
// stage under kUp and cancelled rounds keep it under kDown.
INSTANTIATE_TEST_SUITE_P(Table, LadderJournalSettle,
                         testing::Values(SettleCase{"upWinAtTopReturnsToFirst", kUp, 2, "banker", 0, false},
                                         SettleCase{"upWinClimbs", kUp, 0, "banker", 1, false},
                                         SettleCase{"upLossResets", kUp, 2, "player", 0, false},
                                         SettleCase{"upTieKeeps", kUp, 1, "tie", 1, false},
                                         SettleCase{"downLossAtTopPauses", kDown, 2, "player", 2, true},
                                         SettleCase{"downLossClimbs", kDown, 0, "player", 1, false},
                                         SettleCase{"downWinDescends", kDown, 2, "banker", 1, false},
                                         SettleCase{"downCancelledKeeps", kDown, 2, "cancelled", 2, false}),
                         [](const testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

// The bet is confirmed at stage 0 and the level is then moved to 2 by hand.
TEST_F(LadderJournalTest, SettleMovesFromTheStageTheBetWasPlacedAt) {
  ASSERT_TRUE(confirm("500"));
  journal_.runs.back().level = 2;  // the run moved on since the bet was recorded
  ASSERT_TRUE(journal_.settle(7, "500", "banker", kNow + 20));
  // The win is applied to the bet's stage 0, giving 1; applying it to the run's current stage 2
  // would have wrapped to 0.
  EXPECT_EQ(active().level, 1);
}

// Repeating the same result is refused with no change, while a different result marks a conflict
// that closes the bet without a verified outcome.
TEST_F(LadderJournalTest, ADifferentResultMarksAConflictAndClosesTheBetUnverified) {
  ASSERT_TRUE(confirm("500"));
  ASSERT_TRUE(journal_.settle(7, "500", "banker", kNow + 20));
  const JixBaccaratLadderJournal settled = journal_;
  // A second identical report is refused and leaves the settled journal unchanged.
  EXPECT_FALSE(journal_.settle(7, "500", "banker", kNow + 30));
  EXPECT_EQ(journal_, settled);

  // The conflicting player report keeps the first winner and settledAt, adds the conflict flag,
  // records the report time as unverifiedAt and pauses the run.
  ASSERT_TRUE(journal_.settle(7, "500", "player", kNow + 30));
  const JixBaccaratManualBet& bet = active().bets.back();
  EXPECT_TRUE(bet.conflict);
  EXPECT_EQ(bet.winner, "banker");
  EXPECT_EQ(bet.settledAt, kNow + 20);
  EXPECT_EQ(bet.unverifiedAt, kNow + 30);
  EXPECT_TRUE(active().paused);
  EXPECT_TRUE(journal_.valid());
  // After the conflict is closed, no further result is taken for the bet.
  EXPECT_FALSE(journal_.settle(7, "500", "tie", kNow + 40));
  // The ladder is free again: the conflict is closed, not waiting for ever.
  EXPECT_FALSE(journal_.hasPending());
  EXPECT_TRUE(journal_.start(startSession(ladderPlan())));
}

// A winner outside the known results is refused when reported as observed but accepted when
// reported as conflicting.
TEST_F(LadderJournalTest, AnUnknownResultIsRefusedUnlessReportedAsConflict) {
  ASSERT_TRUE(confirm("500"));
  const JixBaccaratLadderJournal before = journal_;
  // Refused with no change because draw is not a known winner.
  EXPECT_FALSE(journal_.settle(7, "500", "draw", kNow + 20));
  EXPECT_EQ(journal_, before);

  // Reported as conflicting, the bet gets the conflict flag and unverifiedAt without any winner
  // being stored, and the run is paused.
  ASSERT_TRUE(journal_.settle(7, "500", "draw", kNow + 20, kConflicting));
  EXPECT_TRUE(active().bets.back().conflict);
  EXPECT_FALSE(active().bets.back().winner.has_value());
  EXPECT_EQ(active().bets.back().unverifiedAt, kNow + 20);
  EXPECT_TRUE(active().paused);
  // A bet in conflict never takes a result afterwards.
  const JixBaccaratLadderJournal closed = journal_;
  // Both report kinds are refused once the bet is closed this way.
  EXPECT_FALSE(journal_.settle(7, "500", "banker", kNow + 30, kObserved));
  EXPECT_FALSE(journal_.settle(7, "500", "banker", kNow + 30, kConflicting));
  EXPECT_EQ(journal_, closed);
}

// closeUnverified ends a waiting bet without a result: the bet is confirmed at stage 1, and
// closing leaves the stage at 1, pauses the run and frees the journal for a new start.
TEST_F(LadderJournalTest, CloseUnverifiedFreesTheLadderAtTheBetsStageAndIsFinal) {
  journal_.runs.back().level = 1;
  ASSERT_TRUE(confirm("500"));
  const JixBaccaratLadderJournal open = journal_;
  // kNow + 9 is one before the bet's confirmation at kNow + 10, so closing is refused; round 501
  // was never confirmed.
  EXPECT_FALSE(journal_.closeUnverified(7, "500", kNow + 9)) << "before the bet was confirmed";
  EXPECT_FALSE(journal_.closeUnverified(7, "501", kNow + 20));
  EXPECT_EQ(journal_, open);

  // From here the bet is closed, which is why the later close and settle calls are both refused.
  ASSERT_TRUE(journal_.closeUnverified(7, "500", kNow + 20));
  const JixBaccaratManualBet& bet = active().bets.back();
  EXPECT_EQ(bet.unverifiedAt, kNow + 20);
  EXPECT_FALSE(bet.winner.has_value()) << "no result is invented for it";
  EXPECT_EQ(active().level, 1) << "the stage stays where the bet was placed";
  EXPECT_TRUE(active().paused) << "what the bet did to the ladder is unknown";
  EXPECT_FALSE(journal_.hasPending());
  EXPECT_TRUE(journal_.valid());

  // A closed bet cannot be closed again or take a late result, and the journal is unchanged by
  // both attempts.
  const JixBaccaratLadderJournal closed = journal_;
  EXPECT_FALSE(journal_.closeUnverified(7, "500", kNow + 30));
  EXPECT_FALSE(journal_.settle(7, "500", "banker", kNow + 30)) << "a late result changes nothing";
  EXPECT_EQ(journal_, closed);
  EXPECT_TRUE(journal_.start(startSession(ladderPlan(), kNow + 40)));
}

// A bet settled without conflict cannot be turned unverified later.
TEST_F(LadderJournalTest, CloseUnverifiedLeavesACleanlySettledBet) {
  ASSERT_TRUE(confirm("500"));
  ASSERT_TRUE(journal_.settle(7, "500", "banker", kNow + 20));
  const JixBaccaratLadderJournal settled = journal_;
  EXPECT_FALSE(journal_.closeUnverified(7, "500", kNow + 30));
  EXPECT_EQ(journal_, settled);
}

// Settling needs the exact table and round of a recorded bet and a time no earlier than its
// confirmation.
TEST_F(LadderJournalTest, SettleRefusesAnUnknownRoundAndAResultBeforeTheConfirmation) {
  ASSERT_TRUE(confirm("500"));
  const JixBaccaratLadderJournal before = journal_;
  EXPECT_FALSE(journal_.settle(7, "501", "banker", kNow + 20));
  EXPECT_FALSE(journal_.settle(8, "500", "banker", kNow + 20));
  // kNow + 9 is one before the confirmation at kNow + 10, so it is refused.
  EXPECT_FALSE(journal_.settle(7, "500", "banker", kNow + 9));
  EXPECT_EQ(journal_, before);
  // A settlement at exactly the confirmation time is accepted, so the bound is inclusive.
  EXPECT_TRUE(journal_.settle(7, "500", "banker", kNow + 10));
}

// ---- Validity and file form ----

TEST_F(LadderJournalTest, RejectsDuplicateRunsAndRoundsAcrossRuns) {
  // A journal with one settled bet is the valid base that each copy below alters.
  ASSERT_TRUE(confirm("500"));
  ASSERT_TRUE(journal_.settle(7, "500", "banker", kNow + 20));
  ASSERT_TRUE(journal_.valid());

  // Appending a copy of the run repeats its id; with the first copy paused, the journal still
  // fails validity on the shared id.
  JixBaccaratLadderJournal twice = journal_;
  twice.runs.push_back(twice.runs.front());
  twice.runs.front().paused = true;
  EXPECT_FALSE(twice.valid());

  // A copy given a fresh id still holds the bet on table 7 round 500, and a table and round pair
  // may appear in only one run across the journal.
  JixBaccaratLadderJournal sharedRound = journal_;
  sharedRound.runs.push_back(sharedRound.runs.front());
  sharedRound.runs.back().id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  EXPECT_FALSE(sharedRound.valid());
  // Renaming the copied bet's round removes the clash and the journal is valid again.
  sharedRound.runs.back().bets.back().roundID = "501";
  EXPECT_TRUE(sharedRound.valid());

  // A journal whose version is set to 2 fails validity.
  JixBaccaratLadderJournal versionTwo = journal_;
  versionTwo.version = 2;
  EXPECT_FALSE(versionTwo.valid());
}

// The journal here holds a tie-settled bet, a bet closed unverified and a second run with an open
// bet, so the file form has to carry settled, closed and pending states.
TEST_F(LadderJournalTest, RoundTripsThroughItsFileForm) {
  ASSERT_TRUE(confirm("500"));
  ASSERT_TRUE(journal_.settle(7, "500", "tie", kNow + 20));
  ASSERT_TRUE(confirm("501", "player", kNow + 30));
  ASSERT_TRUE(journal_.closeUnverified(7, "501", kNow + 35));
  const JixBaccaratBudgetSession newer = startSession(ladderPlan(), kNow + 40);
  ASSERT_TRUE(journal_.start(newer));
  ASSERT_TRUE(journal_.confirm(newer.id(), 7, "502", "banker", 1'000, kNow + 50));

  // The second decode argument is a size limit; 2'000'000 is well above the encoded text.
  const std::string text = journal_.encode();
  const auto decoded = JixBaccaratLadderJournal::decode(text, 2'000'000);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, journal_);
  EXPECT_TRUE(decoded->valid());

  // A limit one byte below the text's length makes decode refuse it.
  EXPECT_FALSE(JixBaccaratLadderJournal::decode(text, text.size() - 1).has_value());
  // A version-only object, a top-level array and truncated JSON are all refused.
  EXPECT_FALSE(JixBaccaratLadderJournal::decode(R"({"version":1})", 1'000).has_value());
  EXPECT_FALSE(JixBaccaratLadderJournal::decode("[1]", 1'000).has_value());
  EXPECT_FALSE(JixBaccaratLadderJournal::decode("{", 1'000).has_value());

  // The run's ladderRule is replaced with a shorter prefix of a real rule title, and decode
  // refuses it, so rule titles must match exactly.
  platform::json::Value unknownRule = journal_.toJson();
  // canonical below turns the edited JSON value back into text for decode.
  unknownRule["runs"][0]["config"]["ladderRule"] = "贏升一階";
  EXPECT_FALSE(JixBaccaratLadderJournal::decode(platform::json::canonical(unknownRule), 2'000'000).has_value());
}

}  // namespace
}  // namespace jix::baccarat
