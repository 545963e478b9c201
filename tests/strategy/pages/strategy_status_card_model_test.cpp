/*
 * Tests for StrategyStatusCardState. make maps StrategyStatusInputs (game, kind, result and
 * settings), a compact flag and an optional place number into display state: tints, titles, figure
 * values, boundary meters, badges and the stage prompt. pulseEventOf builds a colon-joined key
 * that changes whenever rounds, net or the alert id change, and it is absent before any round is
 * counted. Compact mode keeps the net line and drops the place, guard, progress and retry parts.
 */
#include "strategy/pages/strategy_status_card_model.hpp"

#include <gtest/gtest.h>

namespace jix::strategy {
namespace {

using Phase = JixStrategyResult::Phase;

// Sets only the game, kind and phase; every other field keeps its default value.
StrategyStatusInputs running(JixStrategyGame game, JixStrategyKind kind, Phase phase = Phase::watching) {
  StrategyStatusInputs inputs;
  inputs.game = game;
  inputs.kind = kind;
  inputs.result.phase = phase;
  return inputs;
}

TEST(StrategyStatusCardStateTest, TintAndRestartFollowThePhase) {
  struct Row {
    Phase phase;
    bool endedByAlert;
    JixColourKey tint;
    const char* pause;
  };
  // Notice is tinted gold, waiting and paused are blue, and finished and watching use the accent
  // tint. The pause button offers a restart for paused, for finished, and for a notice whose
  // observation an alert ended.
  const Row rows[] = {
      {Phase::notice, true, JixColourKey::gold, "重新啟用觀察"},
      {Phase::notice, false, JixColourKey::gold, "暫停"},
      {Phase::waiting, false, JixColourKey::blue, "暫停"},
      {Phase::paused, false, JixColourKey::blue, "重新啟用觀察"},
      {Phase::finished, false, JixColourKey::accent, "重新啟用觀察"},
      {Phase::watching, false, JixColourKey::accent, "暫停"},
  };
  for (const auto& row : rows) {
    auto inputs = running(JixStrategyGame::seth1, JixStrategyKind::observe30, row.phase);
    inputs.result.observationEndedByAlert = row.endedByAlert;
    const auto s = StrategyStatusCardState::make(inputs, false, std::nullopt);
    EXPECT_EQ(s.statusTint, row.tint);
    EXPECT_EQ(s.pauseTitle, row.pause);
  }
}

TEST(StrategyStatusCardStateTest, NegativeNetShowsInPinkAndFillsTheLossMeter) {
  auto inputs = running(JixStrategyGame::seth1, JixStrategyKind::sessionGuard);
  inputs.result.netCents = -1'234;
  inputs.result.spentCents = 9'000;
  // The loss boundary 10 and the profit boundary 50 are whole units and show as 10.00 and 50.00. A
  // net of -1'234 cents is a loss of 12.34.
  inputs.settings.lossBoundary = 10;
  inputs.settings.profitBoundary = 50;
  const auto s = StrategyStatusCardState::make(inputs, false, std::nullopt);
  EXPECT_EQ(s.firstFigure.value, "-12.34");
  EXPECT_EQ(s.firstFigure.tint, JixColourKey::pink);
  ASSERT_EQ(s.meters.size(), 2u);
  // The loss meter shows the absolute loss against the boundary. The profit meter reads 0.00
  // because the net is negative.
  EXPECT_EQ(s.meters[0].text, "12.34 / 10.00");
  EXPECT_EQ(s.meters[0].fraction, 1.0);  // beyond the limit: full, the text keeps the amount
  EXPECT_EQ(s.meters[1].text, "0.00 / 50.00");
  // spentCents 9'000 shows as 90.00.
  EXPECT_EQ(s.spendText, "90.00");
  // Compact mode with place "12" renders the net as one line and tints it pink because the net is
  // negative.
  const auto compact = StrategyStatusCardState::make(inputs, true, "12");
  EXPECT_EQ(compact.netText, "本段盈虧 -12.34");
  EXPECT_EQ(compact.netTint, JixColourKey::pink);
  EXPECT_FALSE(compact.placeValue || compact.guardBlock || compact.progress || compact.retrySave);
}

TEST(StrategyStatusCardStateTest, AbsentNetReadsAsDashAndNoPlanReadsAsPlay) {
  // With no netCents the figure reads as a dash in the accent tint. On this slot game the place is
  // titled as a machine, and its number gets a "#" prefix.
  auto s = StrategyStatusCardState::make(running(JixStrategyGame::thor1, JixStrategyKind::observe30), false, "88");
  EXPECT_EQ(s.firstFigure.value, "—");
  EXPECT_EQ(s.firstFigure.tint, JixColourKey::accent);
  EXPECT_EQ(s.placeTitle, "目前機台");
  EXPECT_EQ(s.placeValue, "#88");
  // With no kind, the plan title falls back to the generic play label. Baccarat titles the place
  // as a table, shows the pace badge and has no progress.
  StrategyStatusInputs none;
  none.game = JixStrategyGame::baccarat;
  s = StrategyStatusCardState::make(none, false, "3");
  EXPECT_EQ(s.planTitle, "打法");
  EXPECT_EQ(s.paceBadge, "快速");
  EXPECT_EQ(s.placeTitle, "目前牌桌");
  EXPECT_FALSE(s.progress);
  // With no game at all, the game title is empty and there is no pace badge.
  none.game.reset();
  s = StrategyStatusCardState::make(none, false, std::nullopt);
  EXPECT_EQ(s.gameTitle, "");
  EXPECT_FALSE(s.paceBadge);
}

TEST(StrategyStatusCardStateTest, PulseEventChangesWithRoundsNetAndAlert) {
  auto inputs = running(JixStrategyGame::seth1, JixStrategyKind::observe30);
  // Zero rounds means there is nothing to pulse yet.
  EXPECT_EQ(StrategyStatusCardState::pulseEventOf(inputs), std::nullopt);
  inputs.result.rounds = 3;
  // The key joins the game slug, kind, rounds, net cents and alert id with colons. An empty alert
  // id leaves a trailing colon.
  EXPECT_EQ(StrategyStatusCardState::pulseEventOf(inputs), "egyptian-mythology:observe30:3:0:");
  inputs.result.netCents = -50;
  inputs.result.alertRoundID = "r3";
  EXPECT_EQ(StrategyStatusCardState::pulseEventOf(inputs), "egyptian-mythology:observe30:3:-50:r3");
}

TEST(StrategyStatusCardStateTest, StageConfirmationAndGodsWarMode) {
  auto inputs = running(JixStrategyGame::godsWar, JixStrategyKind::godsWarSignals);
  // A value of 1 asks to confirm stage two, and a value of 2 asks for stage three. The figures are
  // titled per window for the godsWarSignals kind.
  inputs.result.requiresStageConfirmation = 1;
  inputs.result.signalMode = "賽特";
  auto s = StrategyStatusCardState::make(inputs, false, std::nullopt);
  EXPECT_EQ(s.stageConfirmation, "確認進入第二階段");
  EXPECT_EQ(s.modeText, "賽特 · 持續偵測");
  EXPECT_EQ(s.modeSymbol, "flame.fill");
  EXPECT_EQ(s.firstFigure.title, "視窗盈虧");
  EXPECT_EQ(s.secondFigure.title, "視窗局數");
  inputs.result.requiresStageConfirmation = 2;
  // Switching the signal mode text changes the mode tint to blue.
  inputs.result.signalMode = "雷神";
  s = StrategyStatusCardState::make(inputs, false, std::nullopt);
  EXPECT_EQ(s.stageConfirmation, "確認進入第三階段");
  EXPECT_EQ(s.modeTint, JixColourKey::blue);
}

}  // namespace
}  // namespace jix::strategy
