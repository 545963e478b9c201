/*
 * Tests CloudRadarReadProgressState::make and CloudRadarIndeterminateBar. make picks one block to
 * show from several flags, a room count, the cloud scan progress, a report time, a browse flag and
 * a delay flag; the bar test checks the sweep. updating builds a scan progress with fixed
 * remaining fields, so each test varies only the counts and the first-scan flag.
 */
#include "radar/pages/cloud_radar_progress_model.hpp"

#include <gtest/gtest.h>

namespace jix::radar {
namespace {

using State = CloudRadarReadProgressState;

CloudRadarScanProgress updating(std::int64_t read, std::int64_t total, bool firstScan = false) {
  return CloudRadarScanProgress{read, total, 1'700'000'000'000, true, firstScan};
}

TEST(CloudRadarReadProgress, ShowsTheFirstPartThatApplies) {
  const auto progress = updating(40, 200);
  // The blocks are tried in order and the first that applies wins: with the first flag false, the
  // shared-source block shows even though progress is present.
  EXPECT_TRUE(State::make(false, true, true, 5, false, progress, "", true, false).sharedSource);
  const auto scanning = State::make(true, true, false, std::nullopt, false, progress, "", false, false);
  EXPECT_TRUE(scanning.scan);
  EXPECT_FALSE(scanning.indeterminate);
  // Without progress data there are no counts to show, so the bar turns indeterminate.
  EXPECT_TRUE(State::make(true, true, false, std::nullopt, false, std::nullopt, "", false, false).indeterminate);
  // A finished read with zero rooms or an unknown count is empty. With 1234 rooms it gives the
  // complete block, grouped as 1,234 at 100%.
  EXPECT_TRUE(State::make(true, false, true, 0, false, std::nullopt, "", true, false).empty());
  EXPECT_TRUE(State::make(true, false, true, std::nullopt, false, std::nullopt, "", true, false).empty());
  const auto done = State::make(true, false, true, 1234, false, std::nullopt, "", true, false);
  ASSERT_TRUE(done.complete);
  EXPECT_EQ(done.complete->collected, "已收集 1,234 房 · 篩選結果分頁顯示");
  EXPECT_EQ(done.complete->percentText, "100%");
}

TEST(CloudRadarReadProgress, GroupsTheCountsButNotTheSpokenLabel) {
  const auto state =
      State::make(true, false, false, 2500, false, updating(1200, 2500), "2026/12/14 20:00", true, false);
  ASSERT_TRUE(state.scan);
  // 1200 of 2500 is 48% in the text, the bar value and the fraction. The visible counts are
  // grouped with commas, but the bar label keeps plain digits.
  EXPECT_EQ(state.scan->counts, "1,200／2,500 房 · 回報時間 2026/12/14 20:00");
  EXPECT_EQ(state.scan->barLabel, "上次回報已更新 1200／2500 房");
  EXPECT_EQ(state.scan->percentText, "48%");
  EXPECT_EQ(state.scan->barValue, "48%");
  EXPECT_DOUBLE_EQ(state.scan->fraction, 0.48);
  EXPECT_EQ(state.scan->title, "雲端更新進度");

  const auto third = State::make(true, false, false, 3, false, updating(1, 3), "", true, false);
  // 1 of 3 rounds the text to 33%, while the fraction stays exact.
  EXPECT_EQ(third.scan->percentText, "33%");
  EXPECT_DOUBLE_EQ(third.scan->fraction, 1.0 / 3);
}

TEST(CloudRadarReadProgress, ChoosesTheNoteForDelayAndFirstScan) {
  struct Row {
    const char* name;
    bool firstScan;
    bool canBrowse;
    bool delayed;
    const char* note;
    RadarTone noteTone;
    RadarTone titleTone;
  };
  // Delayed rows turn both the note and the title orange. The others stay secondary and accent.
  // The first-scan note is the same whether or not browsing is allowed, while the refresh note
  // depends on it.
  const Row rows[] = {
      {"delayed, browsable", false, true, true, "顯示上次已核對的房間。", RadarTone::orange, RadarTone::orange},
      {"delayed, not browsable", false, false, true, "恢復後會自動更新。", RadarTone::orange, RadarTone::orange},
      {"first scan", true, true, false, "首次建立完成後，房間會自動顯示。", RadarTone::secondary, RadarTone::accent},
      {"first scan, not browsable", true, false, false, "首次建立完成後，房間會自動顯示。", RadarTone::secondary,
       RadarTone::accent},
      {"refresh, browsable", false, true, false, "可先查看上次資料；各房更新時間可能不同。", RadarTone::secondary,
       RadarTone::accent},
      {"refresh, not browsable", false, false, false, "更新完成後可選房。", RadarTone::secondary, RadarTone::accent},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto state =
        State::make(true, false, false, 10, true, updating(4, 10, row.firstScan), "", row.canBrowse, row.delayed);
    ASSERT_TRUE(state.scan);
    EXPECT_EQ(state.scan->note, row.note);
    EXPECT_EQ(state.scan->noteTone, row.noteTone);
    EXPECT_EQ(state.scan->titleTone, row.titleTone);
    EXPECT_EQ(state.scan->title, row.firstScan ? "首次建立進度" : "雲端更新進度");
  }
}

TEST(CloudRadarIndeterminateBar, SweepsAcrossAndBackUnlessMotionIsReduced) {
  // With the flag true, the runner moves 36 per 0.55 s, reaching 72 at 1.1 s and coming back to 36
  // at 1.65 s. With the flag false it rests at 0.
  EXPECT_DOUBLE_EQ(CloudRadarIndeterminateBar::runnerX(100, 0, true), 0);
  EXPECT_DOUBLE_EQ(CloudRadarIndeterminateBar::runnerX(100, 0.55, true), 36);
  EXPECT_DOUBLE_EQ(CloudRadarIndeterminateBar::runnerX(100, 1.1, true), 72);
  EXPECT_NEAR(CloudRadarIndeterminateBar::runnerX(100, 1.65, true), 36, 1e-9);
  EXPECT_DOUBLE_EQ(CloudRadarIndeterminateBar::runnerX(100, 0.55, false), 0);
}

}  // namespace
}  // namespace jix::radar
