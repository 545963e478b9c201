#include "companion/rsg_game_radar_model.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace jix::slots {
namespace {

RsgRecordedRound round(std::int64_t cost, std::int64_t payout) {
  RsgRecordedRound round;
  round.game = "PowerOfThor";
  round.cost = cost;
  round.payout = payout;
  return round;
}

class RsgThirtyDaySummaryTest : public ::testing::Test {
 protected:
  RsgThirtyDayInputs inputs(const std::vector<RsgRecordedRound>& rounds = {}) {
    stored_ = rounds;
    pointers_.clear();
    for (const auto& stored : stored_) pointers_.push_back(&stored);
    RsgThirtyDayInputs inputs;
    inputs.game = "PowerOfThor";
    inputs.verified = pointers_;
    inputs.statusText = "已連線";
    return inputs;
  }

  std::vector<RsgRecordedRound> stored_;
  std::vector<const RsgRecordedRound*> pointers_;
};

TEST(RsgGameRadarLayout, ThePageIsCompactBelowSixHundredPoints) {
  EXPECT_TRUE(RsgGameRadarModel::compact(599));
  EXPECT_TRUE(RsgGameRadarModel::compact(599.5));
  EXPECT_FALSE(RsgGameRadarModel::compact(600));
  EXPECT_FALSE(RsgGameRadarModel::compact(1200));
  EXPECT_EQ(RsgGameRadarModel::padding(true), 16);
  EXPECT_EQ(RsgGameRadarModel::padding(false), 22);
}

TEST_F(RsgThirtyDaySummaryTest, AReportWithoutAGameIsEmptyAndWaits) {
  RsgThirtyDayInputs empty;
  empty.activeGame = "PowerOfThor";
  empty.statusText = "已連線";
  auto state = RsgGameRadarModel::summary(empty);
  EXPECT_EQ(state.status, "等待遊戲連線");
  EXPECT_EQ(state.rounds.value, "0 局");
  EXPECT_EQ(state.stake.value, "0.00");
  EXPECT_EQ(state.payout.value, "0.00");
  EXPECT_EQ(state.note, "從啟用紀錄後開始累積；尚無完整結算回合。");
  EXPECT_FALSE(state.incomplete);
  EXPECT_FALSE(state.showsStorageFailure);

  empty.saveFailed = true;
  state = RsgGameRadarModel::summary(empty);
  EXPECT_EQ(state.status, "紀錄未儲存");
  EXPECT_TRUE(state.showsStorageFailure);
}

TEST_F(RsgThirtyDaySummaryTest, TheSumsAreTheVerifiedRoundsInCurrencyUnits) {
  const auto state = RsgGameRadarModel::summary(inputs({round(1'000, 0), round(2'500, 12'345)}));
  EXPECT_EQ(state.rounds.title, "已記錄");
  EXPECT_EQ(state.rounds.value, "2 局");
  EXPECT_EQ(state.stake.title, "投入");
  EXPECT_EQ(state.stake.value, "35.00");
  EXPECT_EQ(state.payout.title, "派彩");
  EXPECT_EQ(state.payout.value, "123.45");
  EXPECT_EQ(state.note, "只統計這位會員在本機記錄的本遊戲完整回合。");
  // Fifty thousand rounds at the largest amount still add up exactly.
  const auto large =
      RsgGameRadarModel::summary(inputs(std::vector<RsgRecordedRound>(50'000, round(RsgRecordedRound::kMaxAmount, 1))));
  EXPECT_EQ(large.stake.value, "499999999999500.00");
  EXPECT_EQ(large.payout.value, "500.00");
}

TEST_F(RsgThirtyDaySummaryTest, AHistoryUnderReviewHoldsTheFiguresOnlyWhileNoVerifiedRoundIsLeft) {
  auto held = inputs();
  held.reviewFlag = true;
  auto state = RsgGameRadarModel::summary(held);
  EXPECT_EQ(state.rounds.value, "待核對");
  EXPECT_EQ(state.stake.value, "—");
  EXPECT_EQ(state.payout.value, "—");
  EXPECT_EQ(state.note, "統計只含已核對紀錄；待核對資料仍保留。");

  auto partly = inputs({round(100, 0)});
  partly.reviewFlag = true;
  state = RsgGameRadarModel::summary(partly);
  EXPECT_EQ(state.rounds.value, "1 局");
  EXPECT_EQ(state.stake.value, "1.00");
  EXPECT_EQ(state.note, "統計只含已核對紀錄；待核對資料仍保留。");
}

TEST_F(RsgThirtyDaySummaryTest, TheStatusNamesOnlyTheReportsOwnGame) {
  struct Row {
    const char* name;
    bool saveFailed;
    std::optional<std::string> reviewGame;
    std::optional<std::string> activeGame;
    const char* status;
  };
  for (const Row& row : {Row{"save failed first", true, "PowerOfThor", "PowerOfThor", "紀錄未儲存"},
                         Row{"its round held", false, "PowerOfThor", "PowerOfThor", "本輪待核對"},
                         Row{"another game held", false, "GodsofWarThorVSSeth", "PowerOfThor", "已連線"},
                         Row{"reading it", false, std::nullopt, "PowerOfThor", "已連線"},
                         Row{"reading another", false, std::nullopt, "GodsofWarThorVSSeth", "等待遊戲連線"},
                         Row{"reading nothing", false, std::nullopt, std::nullopt, "等待遊戲連線"}}) {
    auto report = inputs();
    report.saveFailed = row.saveFailed;
    report.reviewGame = row.reviewGame;
    report.activeGame = row.activeGame;
    EXPECT_EQ(RsgGameRadarModel::summary(report).status, row.status) << row.name;
  }
}

TEST_F(RsgThirtyDaySummaryTest, UnresolvedRoundsOfTheGameAreCounted) {
  auto report = inputs();
  report.incompleteCount = 3;
  EXPECT_EQ(RsgGameRadarModel::summary(report).incomplete, "本遊戲有 3 筆資料待核對。");
  report.incompleteCount = 0;
  EXPECT_FALSE(RsgGameRadarModel::summary(report).incomplete);
}

}  // namespace
}  // namespace jix::slots
