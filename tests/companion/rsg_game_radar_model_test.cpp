/*
 * Tests the pure model behind the RSG game radar page: the width at which the page turns compact,
 * and the 30-day summary built from an RsgThirtyDayInputs. Most tests build their inputs through
 * the fixture, which keeps the rounds it is given and hands the model pointers to those copies.
 * The summary's status is checked against the save, review, active-game and status-text fields,
 * and, in one test, against inputs taken from a real RsgRoundStore that is still reading its
 * profile. Money is kept in integer hundredths and shown with two decimals.
 */
#include "companion/rsg_game_radar_model.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "slots/store/rsg_round_store.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/temp_dir.hpp"

namespace jix::slots {
namespace {

// Only game, cost and payout are set, in hundredths; the summary sums just these two fields, so
// the other fields stay at their defaults.
RsgRecordedRound round(std::int64_t cost, std::int64_t payout) {
  RsgRecordedRound round;
  round.game = "PowerOfThor";
  round.cost = cost;
  round.payout = payout;
  return round;
}

class RsgThirtyDaySummaryTest : public ::testing::Test {
 protected:
  // Each call replaces `stored_` and rebuilds `pointers_` from the new copies, so the returned
  // inputs point into the fixture. Use them before calling `inputs()` again, because a second call
  // frees the rounds that earlier inputs point to. `activeGame` is left unset.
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

// The threshold is strict and takes fractional widths: 599.5 is still compact and 600 is not. The
// padding is 16 in compact mode and 22 otherwise.
TEST(RsgGameRadarLayout, ThePageIsCompactBelowSixHundredPoints) {
  EXPECT_TRUE(RsgGameRadarModel::compact(599));
  EXPECT_TRUE(RsgGameRadarModel::compact(599.5));
  EXPECT_FALSE(RsgGameRadarModel::compact(600));
  EXPECT_FALSE(RsgGameRadarModel::compact(1200));
  EXPECT_EQ(RsgGameRadarModel::padding(true), 16);
  EXPECT_EQ(RsgGameRadarModel::padding(false), 22);
}

TEST_F(RsgThirtyDaySummaryTest, AReportWithoutAGameIsEmptyAndWaits) {
  // Built directly, not through `inputs()`, so `game` stays empty. The page keeps waiting even
  // though `activeGame` names "PowerOfThor".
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

  // A failed save replaces the waiting status and turns on the storage-failure flag.
  empty.saveFailed = true;
  state = RsgGameRadarModel::summary(empty);
  EXPECT_EQ(state.status, "紀錄未儲存");
  EXPECT_TRUE(state.showsStorageFailure);
}

TEST_F(RsgThirtyDaySummaryTest, TheSumsAreTheVerifiedRoundsInCurrencyUnits) {
  // Stakes 1'000 + 2'500 = 3'500 hundredths, shown as "35.00". Payouts 0 + 12'345, shown as
  // "123.45".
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
  // 50'000 × kMaxAmount must come to 49'999'999'999'950'000 hundredths to match this text. That is
  // still below the int64 limit of about 9.22e18, so the sum is exact. The payout of 1 per round
  // gives 50'000 hundredths, "500.00".
  EXPECT_EQ(large.stake.value, "499999999999500.00");
  EXPECT_EQ(large.payout.value, "500.00");
}

// The review flag hides the figures behind placeholders only when no verified round exists. With
// one verified round of 100 the figures show again, but the review note stays.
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
  // The rows run in precedence order. A failed save comes first. A review of the report's own game
  // comes next. A review of another game is ignored. When the active game is the report's game,
  // the given status text passes through; any other active game, or none, shows the waiting
  // status.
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

// While the ledger reads the profile, the reader's reports are kept for after the read: the report
// follows the reader they come from instead of waiting for a game that is already sending.
TEST(RsgThirtyDaySummaryWhileLoading, TheStatusFollowsTheReportsKeptForTheLoad) {
  platform::FakeClock clock;
  platform::ManualScheduler scheduler{clock};
  test::TempDir data;
  const RsgSourcePolicy policy{RsgSourcePolicy::Config{R"(^https://rsg-web[0-9]{2}\.rsg\.example$)", "rsg-res", {}}};
  const std::string origin = "https://rsg-web07.rsg.example";
  const std::string nonce(48, 'a');
  const auto report = [&](const std::string& phase, bool settled) {
    const auto now = clock.nowMs();
    platform::json::Value body{{"channel", "jix:rsg-rounds"},
                               {"protocolVersion", 1},
                               {"nonce", nonce},
                               {"frameID", "frame1"},
                               {"game", "PowerOfThor"},
                               {"version", "4.0.3"},
                               {"hooked", true},
                               {"roomHistoryAvailable", false},
                               {"phase", phase},
                               {"records", platform::json::Value::array()},
                               {"checkedAt", now}};
    // Pending cost is in currency units (1.0), while record amounts are hundredths (100).
    if (phase == "running") body["pending"] = {{"cost", 1.0}, {"freeGame", false}, {"startedAt", now}};
    if (settled) {
      body["records"].push_back({{"game", "PowerOfThor"},
                                 {"version", "4.0.3"},
                                 {"serial", "S1"},
                                 {"before", 1'000},
                                 {"after", 900},
                                 {"cost", 100},
                                 {"payout", 0},
                                 {"net", -100},
                                 {"freeGame", false},
                                 {"startedAt", now - 5'000},
                                 {"settledAt", now}});
    }
    return body;
  };
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, bool>> reports;  // phase, with a settled spin
    const char* status;
  };
  const Row rows[] = {
      {"no report yet", {}, "等待遊戲連線"},
      {"a spin running", {{"observing", false}, {"running", false}}, "本輪進行中"},
      {"a spin settled", {{"running", false}, {"observing", true}}, "逐局記錄中"},
      {"the reader in view", {{"observing", false}}, "等待完整一局"},
  };
  for (const auto& row : rows) {
    // A new store for each row, so each row starts from no reports of its own.
    RsgRoundStore rounds(policy, clock, scheduler, data.path().string());
    rounds.switchMember("0123456789abcdef01234567", std::nullopt);
    for (const auto& [phase, settled] : row.reports) {
      // Each report is dated one second after the one before it.
      clock.advanceMs(1'000);
      // The origin matches the policy's pattern (rsg-web followed by two digits), and the frame
      // URL names PowerOfThor.
      ASSERT_TRUE(rounds.receive(report(phase, settled), origin,
                                 platform::Url::parse(origin + "/Web/SlotGame5?dir=PowerOfThor"), nonce))
          << row.name;
    }
    // The manual scheduler is never run, so the profile read has not finished. If it had, the
    // status would come from the loaded ledger instead of from the reports kept for the load.
    ASSERT_TRUE(rounds.loading()) << row.name;
    EXPECT_EQ(RsgGameRadarModel::summary(RsgGameRadarModel::inputs(rounds, "PowerOfThor")).status, row.status)
        << row.name;
  }
}

TEST_F(RsgThirtyDaySummaryTest, UnresolvedRoundsOfTheGameAreCounted) {
  auto report = inputs();
  // Three unresolved rounds give a counted message; zero gives no message at all (an empty
  // optional).
  report.incompleteCount = 3;
  EXPECT_EQ(RsgGameRadarModel::summary(report).incomplete, "本遊戲有 3 筆資料待核對。");
  report.incompleteCount = 0;
  EXPECT_FALSE(RsgGameRadarModel::summary(report).incomplete);
}

}  // namespace
}  // namespace jix::slots
