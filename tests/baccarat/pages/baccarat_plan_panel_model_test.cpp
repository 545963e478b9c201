/*
 * Tests the plan panel model in four areas. It checks how a budget draft's text fields read into a
 * budget config under each stake style, and the fixed order in which a start is blocked. It checks
 * that progress is capped. It then checks the panel state built over a real store through the plan
 * fixture, as balances arrive, plans start and pause, manual bets are recorded and settled, and
 * the platform choice changes. Two models sharing one store check that a panel still holding
 * another platform does not stop a plan started on the current one.
 */
#include "baccarat/pages/baccarat_plan_panel_model.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "baccarat/pages/baccarat_manual_bet_model.hpp"
#include "baccarat/pages/baccarat_plan_fixture.hpp"

namespace jix::baccarat {
namespace {

using Block = BaccaratPlanStartBlock;
// The notice shown whenever the draft does not read into a config; tests look for it by its exact
// text.
constexpr const char* kAmountRule =
    "金額需大於 0，最多兩位小數；止損不可高於本金。階梯可設 1–12 階、各 1–100 倍，需依序遞增。";

// A linear search of the state's notices for an exact text match; false when the list is empty.
bool hasNotice(const BaccaratPlanPanelState& state, const std::string& text) {
  for (const auto& notice : state.notices) {
    if (notice.text == text) return true;
  }
  return false;
}

// Each row reads a draft for T9, with every other draft field at its default.
TEST(BaccaratPlanPanelModelTest, TheDraftReadsIntoAPlanByItsStakeStyle) {
  struct Case {
    const char* name;
    JixBaccaratStakeStyle sizing;
    const char* percent;
    const char* unit;
    const char* ladder;
    const char* capital;
    std::optional<std::int64_t> risk;  // none: no config
    std::int64_t fixed = 0;
  };
  using S = JixBaccaratStakeStyle;
  // One percent is 100 basis points, so "1" gives riskBPS 100 and "100" gives 10,000. The unit is
  // in major units, so 100 gives 10,000 fixed cents and 25 gives 2,500. The field that the chosen
  // style doesn't use is ignored even when unreadable, as the rows with "abc" show.
  const Case cases[] = {
      {"percent 1 is 100 basis points", S::percent, "1", "100", "1,2", "", 100, 10'000},
      {"percent 100 is the whole capital", S::percent, "100", "100", "1,2", "", 10'000, 10'000},
      {"percent 100.01 is too much", S::percent, "100.01", "100", "1,2", "", std::nullopt},
      {"percent 0 is no risk at all", S::percent, "0", "100", "1,2", "", std::nullopt},
      {"percent ignores an unreadable unit", S::percent, "2.5", "abc", "1,2", "", 250, 10'000},
      {"fixed ignores an unreadable percent", S::fixed, "abc", "25", "1,2", "", 100, 2'500},
      {"fixed with an empty ladder", S::fixed, "1", "25", "", "", std::nullopt},
      {"fixed with a decreasing ladder", S::fixed, "1", "25", "3,2", "", std::nullopt},
      {"ladder with full-width commas", S::ladder, "1", "100", "1，2，4", "", 100, 10'000},
      {"a capital of spaces is no capital", S::fixed, "1", "25", "1,2", "   ", 100, 2'500},
      {"loss above the capital", S::fixed, "1", "25", "1,2", "400", std::nullopt},
  };
  for (const Case& c : cases) {
    JixBaccaratBudgetDraft draft;
    draft.sizing = c.sizing;
    draft.percent = c.percent;
    draft.unit = c.unit;
    draft.ladder = c.ladder;
    draft.capital = c.capital;
    // An empty optional means the draft was refused.
    const auto config = BaccaratPlanPanelModel::config(draft, JixBaccaratPlatform::t9);
    ASSERT_EQ(config.has_value(), c.risk.has_value()) << c.name;
    // Refused rows have nothing more to compare, since the ASSERT above already matched the
    // refusal to the row.
    if (!config) continue;
    EXPECT_EQ(config->riskBPS, *c.risk) << c.name;
    EXPECT_EQ(config->fixedCents, c.fixed) << c.name;
    // No accepted row keeps a capital, because a blank or all-space capital reads as none.
    EXPECT_FALSE(config->capitalCents) << c.name;
  }
}

TEST(BaccaratPlanPanelModelTest, StartIsCheckedInItsOrderAndTheFirstFailureIsTheAnswer) {
  JixBaccaratBudgetDraft draft;
  // A fully ready start uses the default draft's config and a connection. The wallet is a settled
  // T9 wallet for table 7, stamped at 1,000,000 ms, with a balance of 1,000.00 and a table minimum
  // of 50.00.
  BaccaratPlanStartInputs ready{
      .config = BaccaratPlanPanelModel::config(draft, JixBaccaratPlatform::t9),
      .ladderSaveFailed = false,
      .pendingBet = false,
      .platformSupported = true,
      .connected = true,
      .live = JixBaccaratWalletSnapshot{7, 100'000, 5'000, 50'000, 100, true, 1'000'000, "T9"},
      .activeTableID = 7,
      .now = 1'000'000 + 5'999,
  };
  ASSERT_TRUE(ready.config);
  // 5,999 ms after the stamp still passes; the step below that adds 1 ms shows that 6,000 ms is
  // already stale.
  EXPECT_EQ(BaccaratPlanPanelModel::startBlock(ready), std::nullopt) << "5,999 ms old is usable";

  // Each row breaks one more condition than the one above it, so only the order decides.
  struct Step {
    const char* name;
    void (*breakIt)(BaccaratPlanStartInputs&);
    Block expected;
  };
  // All steps mutate one shared copy in turn, so after step n the first n conditions are broken
  // and startBlock must report the newest one. This fixes startBlock's precedence from noConfig,
  // checked first, down to capitalBelowMinimum, checked last. A capital of 40.00 is below the
  // 50.00 minimum, and the +1 moves now to 1,006,000, exactly 6,000 ms after the stamp.
  const Step steps[] = {
      {"capital below the minimum", [](auto& in) { in.config->capitalCents = 4'000; }, Block::capitalBelowMinimum},
      {"balance below the minimum", [](auto& in) { in.live->balanceCents = 4'000; }, Block::balanceBelowMinimum},
      {"unsettled", [](auto& in) { in.live->settled = false; }, Block::walletUnsettled},
      {"6,000 ms old", [](auto& in) { in.now += 1; }, Block::walletStale},
      {"wallet of another table", [](auto& in) { in.activeTableID = 8; }, Block::noLiveWallet},
      {"not connected", [](auto& in) { in.connected = false; }, Block::notConnected},
      {"platform unsupported", [](auto& in) { in.platformSupported = false; }, Block::platformUnsupported},
      {"pending bet", [](auto& in) { in.pendingBet = true; }, Block::pendingBet},
      {"ladder being saved", [](auto& in) { in.ladderSaving = true; }, Block::ladderSaving},
      {"ladder save failed", [](auto& in) { in.ladderSaveFailed = true; }, Block::ladderSaveFailed},
      {"no config", [](auto& in) { in.config.reset(); }, Block::noConfig},
  };
  // A copy, so ready stays intact for the single-condition checks after the loop.
  BaccaratPlanStartInputs inputs = ready;
  for (const Step& step : steps) {
    step.breakIt(inputs);
    EXPECT_EQ(BaccaratPlanPanelModel::startBlock(inputs), step.expected) << step.name;
  }

  BaccaratPlanStartInputs capital = ready;
  // One cent above the 1,000.00 balance.
  capital.config->capitalCents = 100'001;
  EXPECT_EQ(BaccaratPlanPanelModel::startBlock(capital), Block::capitalAboveBalance);
  BaccaratPlanStartInputs future = ready;
  // A wallet stamped 1 ms after now counts as stale, not as fresh.
  future.now = 1'000'000 - 1;
  EXPECT_EQ(BaccaratPlanPanelModel::startBlock(future), Block::walletStale) << "stamped after now";
}

TEST(BaccaratPlanPanelModelTest, ProgressIsCappedBetweenNothingAndTheWholeTarget) {
  // -30,000 of a 100,000 target clamps to 0, 25,000 gives 0.25, and 130,000 clamps to 1.
  EXPECT_EQ(BaccaratPlanPanelModel::progress(-30'000, 100'000), 0.0);
  EXPECT_EQ(BaccaratPlanPanelModel::progress(25'000, 100'000), 0.25);
  EXPECT_EQ(BaccaratPlanPanelModel::progress(130'000, 100'000), 1.0);
}

TEST(BaccaratPlanPanelModelTest, ALiveWalletFillsTheBalanceCardAndTheCapital) {
  test::BaccaratPlanFixture fixture;
  // Before any event the model has no wallet, so the balance is a dash and the platform picker is
  // offered.
  BaccaratPlanPanelModel model(fixture.store(), fixture.clock());
  BaccaratPlanPanelState state = model.state();
  EXPECT_EQ(state.balance, "—");
  EXPECT_EQ(state.syncLine, "在內建瀏覽器登入並進入支援的百家樂後，自動同步。");
  EXPECT_EQ(state.connection, "等待連接");
  EXPECT_EQ(state.startTitle, "開始本次計畫");
  EXPECT_TRUE(state.showsPlatformPicker);

  // 905 cents reads as 9.05, with the fixture's 1.00 minimum and 500.00 maximum.
  ASSERT_TRUE(fixture.connect() && fixture.table("1001", 101) && fixture.balance(905));
  model.observe();
  state = model.state();
  EXPECT_EQ(state.balance, "9.05");
  EXPECT_EQ(state.limitsLine, "桌台最低 1.00 · 最高 500.00");
  EXPECT_EQ(state.walletStatus, "即時餘額 · 已核對無待結算注單");
  EXPECT_EQ(state.detectedLine, "T9 真人 · 自動辨識");
  EXPECT_FALSE(state.showsPlatformPicker);
  ASSERT_TRUE(state.showsUseBalance);
  // useBalance copies the live balance, as text, into the draft's capital field.
  model.useBalance();
  EXPECT_EQ(model.draft().capital, "9.05");
  // The draft's default maximum loss of 500.00 exceeds the 9.05 capital, so the draft no longer
  // reads into a config.
  EXPECT_EQ(model.state().startBlock, Block::noConfig) << "a maximum loss of 500 above a capital of 9.05";
  EXPECT_TRUE(hasNotice(model.state(), kAmountRule));
  // Clears the capital again so the 9.05 capital no longer blocks the checks below.
  model.edit([](JixBaccaratBudgetDraft& draft) { draft.capital = ""; });

  // Table 8 becomes the active table, while the only wallet read so far belongs to table 7.
  ASSERT_TRUE(fixture.heartbeat(8));
  state = model.state();
  EXPECT_EQ(state.balance, "—") << "a wallet of another table is neither shown nor used";
  EXPECT_FALSE(state.showsUseBalance);
  // Connected at a table whose balance is not read yet: the card does not ask the player to log
  // in and open a table beside "已連接", and the disabled start says why.
  EXPECT_EQ(state.connection, "已連接");
  EXPECT_EQ(state.syncLine, BaccaratPlanPanelState::kWaitingForBalance);
  EXPECT_FALSE(state.canStart);
  // Once connected with no wallet for the active table, the block is noLiveWallet.
  EXPECT_EQ(state.startReason, BaccaratPlanPanelModel::startReason(Block::noLiveWallet));
}

// Every reason the start button can be disabled for has its own sentence beside it, and an
// enabled button has none.
TEST(BaccaratPlanPanelModelTest, EveryDisabledStartSaysWhy) {
  using enum BaccaratPlanStartBlock;
  // Each reason must be non-empty and distinct; a duplicate makes the set insert report false.
  std::set<std::string_view> seen;
  for (const Block block :
       {noConfig, ladderSaveFailed, pendingBet, platformUnsupported, notConnected, noLiveWallet, walletStale,
        walletUnsettled, balanceBelowMinimum, capitalBelowMinimum, capitalAboveBalance}) {
    const std::string_view reason = BaccaratPlanPanelModel::startReason(block);
    EXPECT_FALSE(reason.empty()) << static_cast<int>(block);
    EXPECT_TRUE(seen.insert(reason).second) << reason;
  }

  test::BaccaratPlanFixture fixture;
  BaccaratPlanPanelModel model(fixture.store(), fixture.clock());
  // The default draft reads into a config, so with no events yet the first block reached is
  // notConnected.
  EXPECT_EQ(model.state().startReason, BaccaratPlanPanelModel::startReason(notConnected));
  ASSERT_TRUE(fixture.openTable());
  model.observe();
  // A capital of 0.50 with a loss of 0.20 reads into a config but is below the table's 1.00
  // minimum.
  model.edit([](JixBaccaratBudgetDraft& draft) {
    draft.capital = "0.5";
    draft.loss = "0.2";
  });
  EXPECT_EQ(model.state().startReason, BaccaratPlanPanelModel::startReason(capitalBelowMinimum))
      << "a capital below the table minimum has no notice of its own";
  // With no capital and a loss of 500, the draft fits the 1,000.00 balance from openTable.
  model.edit([](JixBaccaratBudgetDraft& draft) {
    draft.capital = "";
    draft.loss = "500";
  });
  const BaccaratPlanPanelState ready = model.state();
  // On failure the message prints the block as an int, using noConfig's value when no block is
  // set.
  ASSERT_TRUE(ready.canStart) << static_cast<int>(ready.startBlock.value_or(noConfig));
  // An enabled start carries no reason text at all.
  EXPECT_FALSE(ready.startReason);
}

TEST(BaccaratPlanPanelModelTest, TheLadderPreviewShowsEachStageAndMarksTheRunsLevel) {
  test::BaccaratPlanFixture fixture;
  BaccaratPlanPanelModel model(fixture.store(), fixture.clock());
  // Multipliers 1, 2 and 4, written with full-width commas, over a unit of 100.
  model.edit([](JixBaccaratBudgetDraft& draft) {
    draft.sizing = JixBaccaratStakeStyle::ladder;
    draft.unit = "100";
    draft.ladder = "1，2，4";
    draft.strategy = JixBaccaratPlanStrategy::banker;
  });
  std::vector<BaccaratPlanLadderTile> tiles = model.state().ladderTiles;
  // One tile per multiplier, each worth unit times multiplier: 100, 200 and 400.
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0].title, "第 1 階");
  EXPECT_EQ(tiles[0].amount, "100.00");
  EXPECT_EQ(tiles[1].amount, "200.00");
  EXPECT_EQ(tiles[2].amount, "400.00");
  EXPECT_EQ(model.state().unitTitle, "階梯底注");

  // A decreasing ladder is refused: the tiles go away, the amount-rule notice shows and start is
  // blocked with noConfig.
  model.edit([](JixBaccaratBudgetDraft& draft) { draft.ladder = "3,2"; });
  EXPECT_TRUE(model.state().ladderTiles.empty());
  EXPECT_TRUE(hasNotice(model.state(), kAmountRule));
  EXPECT_EQ(model.state().startBlock, Block::noConfig);
}

// A plan started from the panel, a bet recorded through the sheet and settled by the table's
// next report: the guide history and the plan's progress both move.
TEST(BaccaratPlanPanelModelTest, APlanFromThePanelMovesWithARecordedBetAndItsResult) {
  test::BaccaratPlanFixture fixture;
  BaccaratPlanPanelModel model(fixture.store(), fixture.clock());
  ASSERT_TRUE(fixture.openTable());
  model.observe();
  model.edit([](JixBaccaratBudgetDraft& draft) {
    draft.sizing = JixBaccaratStakeStyle::ladder;
    draft.unit = "10";
    draft.ladder = "1,2,4";
    draft.strategy = JixBaccaratPlanStrategy::banker;
  });
  ASSERT_TRUE(model.state().canStart);
  // Starting creates a budget session in the store. A unit of 10 on the first stage gives a 10.00
  // banker suggestion against the 1,000.00 baseline.
  ASSERT_TRUE(model.start());
  BaccaratPlanPanelState state = model.state();
  EXPECT_EQ(state.startTitle, "套用並重新開始");
  EXPECT_TRUE(state.showsPause);
  ASSERT_TRUE(state.running);
  EXPECT_EQ(state.running->suggestion, "建議莊 10.00");
  EXPECT_EQ(state.running->baseline, "起始 1000.00");
  EXPECT_EQ(state.running->change, "本次餘額變動 +0.00");
  EXPECT_TRUE(state.ladderTiles.at(0).current);

  // The sheet is built from the store's current manual bet draft; confirming it records a bet that
  // waits for the round's result.
  BaccaratManualBetSheetModel sheet(*BaccaratManualBetModel::draft(fixture.store()));
  ASSERT_TRUE(sheet.confirm(fixture.store()));
  EXPECT_TRUE(hasNotice(model.state(), "上一筆手動下注尚待結果核對，暫停開始新計畫。"));
  // While that bet waits for its result, start stays blocked with pendingBet.
  EXPECT_EQ(model.state().startBlock, Block::pendingBet);

  // Status 107 with a banker win settles round 1001. The next balance of 1,010.00 is 10.00 above
  // the baseline.
  ASSERT_TRUE(fixture.table("1001", 107, test::bankerWin()));
  ASSERT_TRUE(fixture.balance(101'000));
  state = model.state();
  EXPECT_TRUE(state.ladderTiles.at(1).current) << "a won bet moves the ladder one stage up";
  EXPECT_EQ(state.running->change, "本次餘額變動 +10.00");
  // The 1,000.00 target minus the 10.00 gained leaves 990.00, and the 500.00 loss room grows to
  // 510.00.
  EXPECT_EQ(state.running->distance, "距離目標 990.00 · 可承受虧損 510.00");
  ASSERT_EQ(fixture.store().guideJournal().entries.size(), 1u);
  EXPECT_EQ(fixture.store().guideJournal().entries[0].winner, "banker");

  // Pausing keeps the settings and the stage reached but drops the running card.
  model.pause();
  state = model.state();
  EXPECT_EQ(state.startTitle, "從目前餘額重新開始");
  EXPECT_TRUE(hasNotice(state, "上次停在第 2 階，設定與紀錄已保留；重新開始會以目前餘額計算停利止損，從第一階提示。"));
  EXPECT_FALSE(state.running);
}

TEST(BaccaratPlanPanelModelTest, PickingAnotherPlatformStopsTheRunningPlan) {
  test::BaccaratPlanFixture fixture;
  BaccaratPlanPanelModel model(fixture.store(), fixture.clock());
  model.observe();
  // The model only changes its draft's platform here, yet the store's advice shows the plan
  // paused.
  model.edit([](JixBaccaratBudgetDraft& draft) { draft.platform = JixBaccaratPlatform::rc; });
  const BaccaratPlanPanelState state = model.state();
  EXPECT_EQ(state.syncLine, "此平台的餘額讀取尚未驗證，不會套用其他平台數字。");
  EXPECT_EQ(state.connection, "等待連接");
  EXPECT_EQ(fixture.store().budgetAdvice().detail, "本次計畫已暫停") << "the change reached the store";
}

TEST(BaccaratPlanPanelModelTest, APanelThatLastSawAnotherPlatformLeavesAPlanStartedOnTheCurrentOneRunning) {
  // Two plan cards over one store, as the dock's and the strategy page's: the dock last drew its
  // card for rc; the plan was then started on T9 from the other card.
  test::BaccaratPlanFixture fixture;
  // Two models over one store and clock, each keeping its own draft.
  BaccaratPlanPanelModel dock(fixture.store(), fixture.clock());
  BaccaratPlanPanelModel other(fixture.store(), fixture.clock());
  dock.observe();
  dock.edit([](JixBaccaratBudgetDraft& draft) { draft.platform = JixBaccaratPlatform::rc; });
  other.observe();
  other.edit([](JixBaccaratBudgetDraft& draft) { draft.platform = JixBaccaratPlatform::t9; });
  ASSERT_TRUE(fixture.openTable());
  other.observe();
  // The plan starts on T9 from the second model, after the table opens.
  ASSERT_TRUE(other.start());
  ASSERT_TRUE(fixture.store().budgetSession());

  // The dock's draft still names rc; observing again must leave the T9 session in place.
  dock.observe();
  EXPECT_TRUE(fixture.store().budgetSession()) << "opening the dock's card must not stop a plan of this platform";
  EXPECT_TRUE(dock.state().running);
}

}  // namespace
}  // namespace jix::baccarat
