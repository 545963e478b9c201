/*
 * Exercises the manual bet model against a real store held by the plan fixture. controls() derives
 * the stage line, record button, waiting line and notices from the store's run and pending bet.
 * draft() builds a hint for the shown table and round with the current stage's stake. A sheet
 * model made from that draft checks the typed amount before confirm() hands the side and cents to
 * the store. With a member's files the write lands only on a flush of history writes, so the
 * sheet's saving state and follow() are checked on both sides of that flush.
 */
#include "baccarat/pages/baccarat_manual_bet_model.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "baccarat/pages/baccarat_plan_fixture.hpp"

namespace jix::baccarat {
namespace {

// A ladder plan on the player side with a stake of 2'500 cents and five steps; the tests below
// expect the first stage's stake to be those 2'500 cents, shown as 25.00.
JixBaccaratBudgetConfig ladderPlan() {
  return test::BaccaratPlanFixture::plan(JixBaccaratStakeStyle::ladder, JixBaccaratPlanStrategy::player, 2'500,
                                         {1, 2, 3, 4, 5});
}

// With a table open but no plan started, no bet pending and no save failure, controls() gives an
// empty state and draft() gives nothing.
TEST(BaccaratManualBetModelTest, WithoutARunNothingPendingAndNoFailureTheControlsAreEmpty) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  EXPECT_TRUE(BaccaratManualBetModel::controls(fixture.store()).empty());
  EXPECT_FALSE(BaccaratManualBetModel::draft(fixture.store())) << "no plan, no hint with a stake";
}

TEST(BaccaratManualBetModelTest, TheControlsFollowTheRunFromRecordToWaitingToPausedPending) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  // Right after the plan starts, the first of the five stages is recordable: the button shows and
  // is enabled, and there is no waiting line.
  ASSERT_TRUE(fixture.store().startBudget(ladderPlan()));

  BaccaratManualBetControlsState controls = BaccaratManualBetModel::controls(fixture.store());
  EXPECT_EQ(controls.stageLine, "第 1 / 5 階 · 贏升一階・輸回首階");
  EXPECT_TRUE(controls.showsRecordButton);
  EXPECT_TRUE(controls.recordEnabled);
  EXPECT_FALSE(controls.waitingLine);

  // Confirming 1'050 cents on the player side for table 7's round 1001 turns the state into a
  // waiting line that prints the cents as 10.50, and the record button goes.
  ASSERT_TRUE(fixture.store().confirmManualBet(7, "1001", "player", 1'050));
  controls = BaccaratManualBetModel::controls(fixture.store());
  EXPECT_EQ(controls.waitingLine, "已記錄手動下注 10.50 · 閒，等待同局核對。");
  EXPECT_FALSE(controls.showsRecordButton) << "the waiting line replaces the button";

  // Stopping the plan drops the stage line, but the unsettled bet keeps the pending notice up; no
  // save failed, so there is no warning.
  fixture.store().stopBudget();
  controls = BaccaratManualBetModel::controls(fixture.store());
  EXPECT_FALSE(controls.stageLine);
  EXPECT_TRUE(controls.showsPendingNotice) << "a bet still waits while no plan runs";
  EXPECT_FALSE(controls.showsSaveWarning);
}

// draft() takes table, round and side from the open table and the plan, and the stake from the
// current stage; the sheet shows 2'500 cents as 25.00.
TEST(BaccaratManualBetModelTest, TheRecordButtonOpensTheHintWithItsStakeInTwoDecimals) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  ASSERT_TRUE(fixture.store().startBudget(ladderPlan()));
  const std::optional<BaccaratManualBetDraft> draft = BaccaratManualBetModel::draft(fixture.store());
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->table, 7);
  EXPECT_EQ(draft->round, "1001");
  EXPECT_EQ(draft->side, "player");
  EXPECT_EQ(draft->stake, 2'500);
  // Two calls give two drafts with different ids, so a sheet can tell its own draft from a later
  // one.
  EXPECT_NE(BaccaratManualBetModel::draft(fixture.store())->id, draft->id) << "each press opens a new sheet";

  const BaccaratManualBetSheetModel sheet(*draft);
  EXPECT_EQ(sheet.side(), "player");
  EXPECT_EQ(sheet.amount(), "25.00");
  EXPECT_EQ(sheet.tableLine(), "7 桌 · 局號 1001");
}

TEST(BaccaratManualBetModelTest, AnAmountThatIsNoPositiveCentValueNeverReachesTheStore) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  ASSERT_TRUE(fixture.store().startBudget(ladderPlan()));
  const BaccaratManualBetDraft draft = *BaccaratManualBetModel::draft(fixture.store());
  // Zero, a third decimal, a negative sign, an empty field and a far too large number are each
  // refused by the sheet itself, all with the same failure text.
  for (const char* amount : {"0", "0.00", "12.345", "-5", "", "10000000000"}) {
    BaccaratManualBetSheetModel sheet(draft);
    sheet.setAmount(amount);
    EXPECT_FALSE(sheet.confirm(fixture.store())) << amount;
    EXPECT_EQ(sheet.failure(), "請填寫有效的實際注額。") << amount;
  }
  // The run's bet list stays empty, showing that no refused amount reached the store.
  EXPECT_TRUE(fixture.store().ladderJournal().runs.at(0).bets.empty());
}

TEST(BaccaratManualBetModelTest, ConfirmSendsTheChosenSideAndAmountForTheDraftsRound) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  ASSERT_TRUE(fixture.store().startBudget(ladderPlan()));
  BaccaratManualBetSheetModel sheet(*BaccaratManualBetModel::draft(fixture.store()));
  sheet.setSide("banker");
  // Surrounding spaces are accepted: " 25 " becomes 2'500 cents.
  sheet.setAmount(" 25 ");
  ASSERT_TRUE(sheet.confirm(fixture.store()));
  const JixBaccaratManualBet bet = fixture.store().ladderJournal().runs.at(0).bets.at(0);
  EXPECT_EQ(bet.side, "banker");
  EXPECT_EQ(bet.stakeCents, 2'500);
  EXPECT_EQ(bet.roundID, "1001");
}

// With the profile's files the bet is written on the ladder's writer: the sheet stays open, saving,
// and the record button says so, until the write tells whether the bet was recorded.
TEST(BaccaratManualBetModelTest, TheSheetWaitsForTheBetsWriteAndThenClosesOrShowsTheFailure) {
  // Run once with the bet's write succeeding and once with it failing.
  for (const bool written : {true, false}) {
    test::BaccaratPlanFixture fixture;
    // With a member's files the store's writes wait until flushHistoryWrites(); the two flushes
    // settle the switch and the plan start before the bet is made.
    ASSERT_TRUE(fixture.store().switchMember("0123456789abcdef01234567", std::nullopt));
    fixture.store().flushHistoryWrites();
    ASSERT_TRUE(fixture.openTable());
    ASSERT_TRUE(fixture.store().startBudget(ladderPlan()));
    fixture.store().flushHistoryWrites();
    // Overwriting the member's ladder file outside the store makes the later write of the bet
    // fail, which shows as a save failure and a paused ladder.
    if (!written) {
      // Another process writes the ladder file: this one no longer writes it.
      std::ofstream(
          fixture.dataFolder() / "members" / "0123456789abcdef01234567" / "manual-ladder-t9-public-production-v1.json",
          std::ios::binary | std::ios::trunc)
          << R"({"version":1,"runs":[]})";
    }
    BaccaratManualBetSheetModel sheet(*BaccaratManualBetModel::draft(fixture.store()));
    // Before the flush, confirm() returns false but leaves the sheet saving with no failure, and
    // the controls keep the record button shown but disabled with no waiting line.
    EXPECT_FALSE(sheet.confirm(fixture.store())) << written << ": not closed before the bet is written";
    EXPECT_TRUE(sheet.saving()) << written;
    EXPECT_EQ(sheet.failure(), "") << written;
    const BaccaratManualBetControlsState controls = BaccaratManualBetModel::controls(fixture.store());
    EXPECT_TRUE(controls.saving) << written;
    EXPECT_TRUE(controls.showsRecordButton) << written;
    EXPECT_FALSE(controls.recordEnabled) << written;
    EXPECT_FALSE(controls.waitingLine) << written << ": not said to be recorded before it is";
    // follow() stays false while the write is outstanding.
    EXPECT_FALSE(sheet.follow(fixture.store())) << written;

    // After the flush, follow() tells whether the bet was written: on success a waiting line
    // follows; on failure the sheet shows the save failure and the controls a save warning
    // instead.
    fixture.store().flushHistoryWrites();
    EXPECT_EQ(sheet.follow(fixture.store()), written);
    EXPECT_FALSE(sheet.saving()) << written;
    EXPECT_EQ(sheet.failure(), written ? "" : "未能保存紀錄，階梯已暫停。");
    const BaccaratManualBetControlsState after = BaccaratManualBetModel::controls(fixture.store());
    EXPECT_FALSE(after.saving) << written;
    if (written) {
      EXPECT_EQ(after.waitingLine, "已記錄手動下注 25.00 · 閒，等待同局核對。");
    } else {
      EXPECT_FALSE(after.waitingLine);
      EXPECT_TRUE(after.showsSaveWarning);
    }
  }
}

// Moving the table on to round 1002 after the draft was made for 1001 makes the store refuse the
// bet; confirm() returns false, so the sheet stays open with the store's reason.
TEST(BaccaratManualBetModelTest, AStoreRefusalShowsTheStoresReasonAndKeepsTheSheetOpen) {
  test::BaccaratPlanFixture fixture;
  ASSERT_TRUE(fixture.openTable());
  ASSERT_TRUE(fixture.store().startBudget(ladderPlan()));
  BaccaratManualBetSheetModel sheet(*BaccaratManualBetModel::draft(fixture.store()));
  ASSERT_TRUE(fixture.table("1002", 101)) << "the screen moves on while the sheet is open";
  EXPECT_FALSE(sheet.confirm(fixture.store()));
  EXPECT_EQ(sheet.failure(), "畫面已進入另一局，請取消後重新記錄。");
}

}  // namespace
}  // namespace jix::baccarat
