/*
 * Tests the analysis page model's formatting helpers and its build from a store fixture. The
 * forecast cases vary whether the round is open and whether a result is known, which selects the
 * forecast line and the badge. Tile and row cases check number formats and colour by sign; the
 * missing-round and rank-bar cases check list caps and bar scaling. The last test builds the page
 * state before and after the fixture loads its tables.
 */
#include "baccarat/pages/baccarat_analysis_page_model.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "baccarat/pages/baccarat_panel_fixture.hpp"

namespace jix::baccarat {
namespace {

// Fixed odds and twelve known rounds; only the advised side, its expected value and an optional
// winner vary from case to case.
T9ShoeForecast forecast(const std::string& side, double expected, std::optional<std::string> winner = std::nullopt) {
  T9ShoeForecast value;
  value.roundID = "2001";
  value.knownRounds = 12;
  value.odds.banker = 0.4586;
  value.odds.player = 0.4462;
  value.odds.tie = 0.0952;
  value.adviceSide = side;
  value.adviceEV = expected;
  if (winner) value.result = T9BaccaratResult{{}, {}, 0, 0, *winner};
  return value;
}

TEST(BaccaratAnalysisPageModelTest, TheForecastLineAndBadgeFollowTheRoundsState) {
  struct Case {
    const char* name;
    T9ShoeForecast value;
    bool open;
    const char* line;
    const char* badge;
  };
  // An open round shows the positive line only for EV above zero, and exactly zero gets the
  // no-positive-option line. A closed round without a result shows the sealed line; with a result
  // it shows the one-unit paper return: a tie on a banker bet gives +0.00, a banker win +0.95
  // after commission, a player win +1.00 and a loss -1.00.
  const Case cases[] = {
      {"open with a positive value", forecast("banker", 0.001), true, "模型條件下 EV 為正", "開獎前已鎖定"},
      {"open at exactly zero", forecast("banker", 0), true, "目前沒有正期望值選項", "開獎前已鎖定"},
      {"closed", forecast("banker", 0.001), false, "已封盤，等待本局結果", "已封盤"},
      {"settled on a tie", forecast("banker", 0.001, "tie"), false, "結果：和・一單位模擬 +0.00", "本局已結算"},
      {"lost", forecast("player", 0.001, "banker"), false, "結果：莊・一單位模擬 -1.00", "本局已結算"},
      {"banker won", forecast("banker", 0.001, "banker"), false, "結果：莊・一單位模擬 +0.95", "本局已結算"},
      {"player won", forecast("player", 0.001, "player"), false, "結果：閒・一單位模擬 +1.00", "本局已結算"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaccaratAnalysisPageModel::forecastLine(c.value, c.open), c.line) << c.name;
    EXPECT_EQ(BaccaratAnalysisPageModel::badgeTitle(c.value, c.open), c.badge) << c.name;
  }
  // With no forecast at all the badge asks for the data to be checked.
  EXPECT_EQ(BaccaratAnalysisPageModel::badgeTitle(std::nullopt, false), "核對資料");
}

TEST(BaccaratAnalysisPageModelTest, TilesShowProbabilityAndSignedValueColouredBySign) {
  const auto zero = BaccaratOddsTileState::make("和", 0.0952, 0, JixColourKey::accent);
  EXPECT_EQ(zero.probability, "9.52%");
  EXPECT_EQ(zero.expectedValue, "EV +0.00%");
  EXPECT_EQ(zero.expectedValueColour, JixColourKey::accent);
  const auto negative = BaccaratOddsTileState::make("莊", 0.4586, -0.0106, JixColourKey::pink);
  EXPECT_EQ(negative.expectedValue, "EV -1.06%");
  EXPECT_EQ(negative.expectedValueColour, JixColourKey::pink);

  // The row advice shows EV to three decimals, so 0.012346 reads +1.235%, while the tiles use two.
  const auto row = BaccaratForecastRowState::make(forecast("banker", 0.012346, "tie"));
  EXPECT_EQ(row.advice, "參考 莊・EV +1.235%");
  EXPECT_EQ(row.result, "結果 和");
  EXPECT_EQ(row.paper, "模擬 +0.00");
  EXPECT_EQ(row.paperColour, JixColourKey::accent);
  const auto waiting = BaccaratForecastRowState::make(forecast("player", -0.01));
  EXPECT_EQ(waiting.result, "等待結算");
  // An unsettled forecast has no paper return at all, not a zero one.
  EXPECT_FALSE(waiting.paper);
  EXPECT_EQ(BaccaratForecastRowState::make(forecast("player", 0.01, "banker")).paperColour, JixColourKey::pink);
}

TEST(BaccaratAnalysisPageModelTest, MissingRoundsListTwelveOneBasedPositions) {
  std::vector<std::int64_t> twelve;
  for (std::int64_t index = 0; index < 12; ++index) twelve.push_back(index);
  // Indexes are zero-based and shown one-based; at most twelve are listed, and a thirteenth adds
  // an ellipsis instead of a number.
  EXPECT_EQ(BaccaratAnalysisPageModel::missingText(twelve), "待補局序：1、2、3、4、5、6、7、8、9、10、11、12");
  twelve.push_back(12);
  EXPECT_EQ(BaccaratAnalysisPageModel::missingText(twelve), "待補局序：1、2、3、4、5、6、7、8、9、10、11、12…");
  EXPECT_EQ(BaccaratAnalysisPageModel::missingText({0, 4}), "待補局序：1、5");
  // An empty list gives no text at all.
  EXPECT_FALSE(BaccaratAnalysisPageModel::missingText({}));
}

TEST(BaccaratAnalysisPageModelTest, RankBarsScaleToTheLargestCount) {
  std::array<std::int64_t, 13> counts{};
  // With every count at zero, each bar still gets the minimum height of 2.
  auto bars = BaccaratAnalysisPageModel::rankBars(counts);
  for (const auto& bar : bars) {
    EXPECT_EQ(bar.height, 2);
    EXPECT_EQ(bar.count, "0");
  }
  EXPECT_EQ(bars[0].label, "A");
  EXPECT_EQ(bars[9].label, "10");
  EXPECT_EQ(bars[12].label, "K");
  counts[0] = 4;
  counts[12] = 2;
  bars = BaccaratAnalysisPageModel::rankBars(counts);
  // The tested heights fit 2 plus 48 times count over the largest count: 4 of 4 gives 50, and 2 of
  // 4 gives 26.
  EXPECT_EQ(bars[0].height, 50);
  EXPECT_EQ(bars[12].height, 26);
}

TEST(BaccaratAnalysisPageModelTest, WithoutAForecastTheStatusLineSaysWhatIsMissing) {
  test::BaccaratPanelFixture fixture;
  BaccaratAnalysisPageState page = BaccaratAnalysisPageModel::build(fixture.store());
  EXPECT_EQ(page.badgeTitle, "核對資料");
  EXPECT_EQ(page.statusLine, "連線恢復並補齊漏局後，自動重新計算。");
  // Before the tables load there is no forecast, so the status line explains what is missing, and
  // neither odds nor the observation block is shown.
  EXPECT_FALSE(page.hasOdds) << "the reference odds are not computed yet";
  EXPECT_FALSE(page.showsObservation);

  ASSERT_TRUE(fixture.eightTables());
  page = BaccaratAnalysisPageModel::build(fixture.store());
  // With tables but still no forecast, the status line says that calculation resumes once the shoe
  // is filled in and that the figures below are the standard baseline.
  EXPECT_EQ(page.statusLine, "補齊本靴後，自動接續下一局計算；下方為標準基準。");
  ASSERT_TRUE(page.showsObservation);
  EXPECT_EQ(page.observationTitle, "7 桌・本次觀察");
}

}  // namespace
}  // namespace jix::baccarat
