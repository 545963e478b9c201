/*
 * Tests JixLiveAmounts text formatting and JixLiveGameVisualsModel::state. The state turns a
 * snapshot, an optional candidate and a flag into the dashboard: the four-step strip and tint, the
 * pending cost and payout texts, the metric tiles, the latest-round row, the mode badge and the
 * candidate line. Each test sets a few snapshot fields and checks the matching parts of the state.
 */
#include "companion/jix_live_game_visuals_model.hpp"

#include <gtest/gtest.h>

namespace jix::slots {
namespace {

// For a loss the cost is the loss and the payout zero; for a win the cost is 100 and the payout
// 100 + net. For example, -250 gives cost 250, payout 0 and after 9'750.
JixVisualRound round(std::int64_t net, std::int64_t settledAt, bool freeGame = false) {
  JixVisualRound r;
  r.id = "golden-seth:8:" + std::to_string(settledAt);
  r.game = "golden-seth";
  r.room = "8";
  r.serial = std::to_string(settledAt);
  r.before = 10'000;
  r.cost = net < 0 ? -net : 100;
  r.payout = r.cost + net;
  r.after = r.before + net;
  r.net = net;
  r.freeGame = freeGame;
  r.settledAt = settledAt;
  return r;
}

TEST(JixLiveAmountsTest, AmountTexts) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // amount formats a value already in units to two places, with a dash when absent. The cents
  // forms divide by 100; signedCents adds "+" only above zero.
  const Case cases[] = {
      {"units", JixLiveAmounts::amount(12.34), "12.34"},
      {"absent", JixLiveAmounts::amount(std::nullopt), "—"},
      {"negative cents", JixLiveAmounts::signedCents(-150), "-1.50"},
      {"one cent", JixLiveAmounts::signedCents(1), "+0.01"},
      {"zero has no sign", JixLiveAmounts::signedCents(0), "0.00"},
      {"positive cents", JixLiveAmounts::signedCents(250), "+2.50"},
      {"unsigned cents", JixLiveAmounts::cents(150), "1.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

TEST(JixLiveGameVisualsModelTest, StripAndTintFollowThePhase) {
  using enum JixCycleVisualPhase;
  struct Case {
    JixCycleVisualPhase phase;
    std::array<bool, 4> lit;
    JixColourKey tint;
    std::string stepTwoIcon;
    JixColourKey stepTwoColour;
  };
  // Each phase lights one more step: ready 1, free games 2, review 3, recorded 4, and none before
  // that. Offline and unsupported turn grey, review gold, and step index 2 takes the pause icon in
  // review and the accent colour once recorded.
  const Case cases[] = {
      {waiting, {false, false, false, false}, JixColourKey::accent, "equal.circle", JixColourKey::grey},
      {offline, {false, false, false, false}, JixColourKey::grey, "equal.circle", JixColourKey::grey},
      {unsupported, {false, false, false, false}, JixColourKey::grey, "equal.circle", JixColourKey::grey},
      {ready, {true, false, false, false}, JixColourKey::accent, "equal.circle", JixColourKey::grey},
      {freeGames, {true, true, false, false}, JixColourKey::accent, "equal.circle", JixColourKey::grey},
      {review, {true, true, true, false}, JixColourKey::gold, "pause.fill", JixColourKey::gold},
      {recorded, {true, true, true, true}, JixColourKey::accent, "equal.circle", JixColourKey::accent},
  };
  for (const auto& c : cases) {
    JixGameVisualSnapshot snapshot;
    snapshot.phase = c.phase;
    const auto state = JixLiveGameVisualsModel::state(snapshot, std::nullopt, false);
    const auto name = std::string(JixCycleVisualPhases::rawValue(c.phase));
    EXPECT_EQ(state.tint, c.tint) << name;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(state.steps[i].lit, c.lit[i]) << name << i;
    EXPECT_EQ(state.steps[2].icon, c.stepTwoIcon) << name;
    EXPECT_EQ(state.steps[2].colour, c.stepTwoColour) << name;
    // The pause is shown for review alone.
    EXPECT_EQ(state.showsPause, c.phase == review) << name;
  }
}

TEST(JixLiveGameVisualsModelTest, RoundInProgressAndReviewNotes) {
  JixGameVisualSnapshot snapshot;
  snapshot.phase = JixCycleVisualPhase::freeGames;
  // currentCost is in units, so 1.5 shows as 1.50.
  snapshot.currentCost = 1.5;
  auto state = JixLiveGameVisualsModel::state(snapshot, std::nullopt, false);
  EXPECT_EQ(state.pendingCost, "本輪投入 1.50");
  EXPECT_EQ(state.pendingNote, "免費局結束後，合併為一筆完整紀錄。");
  snapshot.phase = JixCycleVisualPhase::review;
  state = JixLiveGameVisualsModel::state(snapshot, std::nullopt, false);
  EXPECT_EQ(state.pendingPayout, "本輪派彩 待核對");
  EXPECT_EQ(state.pendingNoteColour, JixColourKey::gold);
  snapshot.phase = JixCycleVisualPhase::offline;
  // Offline leaves no pending cost even though a cost is still set.
  EXPECT_FALSE(JixLiveGameVisualsModel::state(snapshot, std::nullopt, false).pendingCost);
}

TEST(JixLiveGameVisualsModelTest, NetTileLatestRoundAndPulseLabel) {
  JixGameVisualSnapshot snapshot;
  snapshot.historyNeedsReview = true;
  auto state = JixLiveGameVisualsModel::state(snapshot, std::nullopt, false);
  // A history needing review replaces the net tile and pulse label with review texts; with no
  // rounds there is no latest row.
  EXPECT_EQ(state.metrics[2].value, "待核對");
  EXPECT_EQ(state.pulseLabel, "紀錄待核對");
  EXPECT_TRUE(state.showsReviewWarning);
  EXPECT_FALSE(state.latest);
  EXPECT_EQ(state.metrics[0].value, "—");

  snapshot.rounds = {round(100, 1), round(-250, 2, true)};
  state = JixLiveGameVisualsModel::state(snapshot, std::nullopt, false);
  // The net tile sums the rounds: +100 - 250 = -150, shown as -1.50 in pink.
  EXPECT_EQ(state.metrics[2].value, "-1.50");
  EXPECT_EQ(state.metrics[2].tint, JixColourKey::pink);
  EXPECT_EQ(state.pulseLabel, "已核對紀錄更新");
  // The latest row is the round settled last, a free game here, so it gets the sparkles icon and a
  // cost 2.50 → payout 0.00 detail.
  EXPECT_EQ(state.latest, (JixLatestRoundRow{.icon = "sparkles",
                                             .title = "最近一局・含免費局",
                                             .detail = "投入 2.50 → 派彩 0.00",
                                             .net = "-2.50",
                                             .netColour = JixColourKey::pink}));
  snapshot.rounds = {round(100, 1), round(-100, 2)};
  // +100 - 100 = 0 shows unsigned as 0.00.
  EXPECT_EQ(JixLiveGameVisualsModel::state(snapshot, std::nullopt, false).metrics[2].value, "0.00");
}

TEST(JixLiveGameVisualsModelTest, ModeBadgeAndCandidateLine) {
  JixGameVisualSnapshot snapshot;
  snapshot.game = "GodsofWarThorVSSeth";
  snapshot.mode = "seth";
  // For this game the "seth" mode gives a gold flame badge, and the candidate line stays hidden
  // even with candidate "12".
  auto state = JixLiveGameVisualsModel::state(snapshot, "12", false);
  ASSERT_TRUE(state.mode);
  EXPECT_EQ(state.mode->icon, "flame.fill");
  EXPECT_EQ(state.mode->tint, JixColourKey::gold);
  EXPECT_FALSE(state.showsCandidateLine);
  snapshot.mode = "Thor";
  // "Thor" gives no badge.
  EXPECT_FALSE(JixLiveGameVisualsModel::state(snapshot, std::nullopt, false).mode);

  snapshot.game = "golden-seth";
  state = JixLiveGameVisualsModel::state(snapshot, std::nullopt, false);
  // For golden-seth the candidate line shows; without a candidate it gives a note, and with "1024"
  // it names that room.
  EXPECT_TRUE(state.showsCandidateLine);
  EXPECT_EQ(state.candidateNote, "到雷達挑選機台，再確認換機。");
  state = JixLiveGameVisualsModel::state(snapshot, "1024", false);
  EXPECT_EQ(state.candidate, "候選 #1024");
}

}  // namespace
}  // namespace jix::slots
