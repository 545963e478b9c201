/*
 * Tests the radar workbench model, whose static functions choose which content the workbench
 * shows, build the page state of headings, counters and tabs for a given baccarat page, and read
 * their inputs from a browser session. The first test runs a table of input rows in which the
 * first content that applies wins. The later tests check the texts for each content and what
 * read() takes from a live session's stores.
 */
#include "workspace/radar_workbench_model.hpp"

#include <gtest/gtest.h>

#include "app/browser_session_fixture.hpp"

namespace jix {
namespace {

using Content = RadarWorkbenchContent;

TEST(RadarWorkbenchModelTest, TheFirstContentThatAppliesIsShown) {
  // Each row sets only the detected game and the rooms store's thor flag and game; every other
  // input keeps its default.
  struct Row {
    const char* name;
    std::optional<std::string> game;
    bool isThor;
    std::optional<std::string> roomsGame;
    Content content;
  };
  for (const Row& row : {
           Row{"T9", "T9-Baccarat", false, std::nullopt, Content::baccarat},
           Row{"DG over a thor display", "DG-Baccarat", true, "PowerOfThor", Content::baccarat},
           Row{"MT", "MT-Baccarat", false, std::nullopt, Content::baccarat},
           Row{"RSG display", "PowerOfThor", true, "PowerOfThor", Content::rsgDisplay},
           Row{"display without a detected game", std::nullopt, true, "PowerOfThor", Content::rsgDisplay},
           Row{"scanned slot game", "sl2602", false, "sl2602", Content::roomScout},
           Row{"a baccarat-like name", "T9-Baccarat2", false, std::nullopt, Content::waiting},
           Row{"slot game not scanned", "golden-seth", false, std::nullopt, Content::waiting},
           Row{"nothing", std::nullopt, false, std::nullopt, Content::waiting},
       }) {
    RadarWorkbenchInputs inputs;
    inputs.detectedGame = row.game;
    inputs.roomsIsThor = row.isThor;
    inputs.roomsGame = row.roomsGame;
    EXPECT_EQ(RadarWorkbenchModel::content(inputs), row.content) << row.name;
    // content() and the content inside state() must agree for every row; page 1 is passed only
    // because state() needs one.
    EXPECT_EQ(RadarWorkbenchModel::state(inputs, 1).content, row.content) << row.name;
  }
}

TEST(RadarWorkbenchModelTest, TheLiveBaccaratContentCountsAndOpensOnTheMultiTableRadar) {
  RadarWorkbenchInputs inputs;
  inputs.detectedGame = "T9-Baccarat";
  inputs.detectedTitle = "T9 百家樂";
  inputs.visibleSite = "t9-legacy.example";
  // With no tables, rounds or active table yet, the counters read 0 桌, 0 局 and a dash.
  auto state = RadarWorkbenchModel::state(inputs, RadarWorkbenchModel::kFirstPage);
  EXPECT_TRUE(state.gameDetected);
  EXPECT_EQ(state.openGameTitle, "開啟遊戲網站");
  EXPECT_EQ(state.eyebrow, "TABLE RADAR");
  EXPECT_EQ(state.title, "多桌動態，同步掌握。");
  EXPECT_EQ(state.subtitle, "T9 百家樂");
  EXPECT_EQ(state.symbol, "dot.radiowaves.left.and.right");
  EXPECT_EQ(state.counters[0].title, "已收到桌台");
  EXPECT_EQ(state.counters[0].value, "0 桌");
  EXPECT_EQ(state.counters[1].title, "公開觀察");
  EXPECT_EQ(state.counters[1].value, "0 局");
  EXPECT_EQ(state.counters[2].title, "目前跟隨");
  EXPECT_EQ(state.counters[2].value, "—");
  // The tabs are laid out radar, analysis, history, but carry page numbers 1, 3, 2; their IDs
  // follow the page number, and only the tab for the page passed in is selected.
  const std::array<RadarWorkbenchTab, 3> tabs{{{1, "多桌雷達", "baccarat-workspace-tab-1", true},
                                               {3, "機率分析", "baccarat-workspace-tab-3", false},
                                               {2, "開牌紀錄", "baccarat-workspace-tab-2", false}}};
  EXPECT_EQ(state.tabs, tabs);

  inputs.tables = 7;
  inputs.publicRounds = 1'234;
  inputs.activeTableID = 12;
  inputs.hasGameWindow = true;
  // Page 2 selects the third tab, whose page number is 2.
  state = RadarWorkbenchModel::state(inputs, 2);
  EXPECT_EQ(state.counters[0].value, "7 桌");
  // 1,234 rounds are shown as 1234, with no thousands separator.
  EXPECT_EQ(state.counters[1].value, "1234 局");
  EXPECT_EQ(state.counters[2].value, "12 桌");
  // An open game window changes the button from opening the site to returning to the game.
  EXPECT_EQ(state.openGameTitle, "回到遊戲");
  EXPECT_FALSE(state.tabs[0].selected);
  EXPECT_TRUE(state.tabs[2].selected);
}

TEST(RadarWorkbenchModelTest, WithNothingDetectedThePageWaits) {
  RadarWorkbenchInputs inputs;
  inputs.detectedTitle = "等待遊戲";
  inputs.visibleSite = "尚未開啟網站";
  auto state = RadarWorkbenchModel::state(inputs, 1);
  EXPECT_FALSE(state.gameDetected);
  EXPECT_EQ(state.eyebrow, "ROOM RADAR");
  EXPECT_EQ(state.title, "把找房，交給 JIX。");
  EXPECT_EQ(state.subtitle, "在內建瀏覽器登入網站，開啟遊戲後自動辨識。");
  // With no game window the headline waits for a connection; once a window exists it says the game
  // is being recognised.
  EXPECT_EQ(state.waitingHeadline, "等待遊戲連線");
  inputs.hasGameWindow = true;
  EXPECT_EQ(RadarWorkbenchModel::state(inputs, 1).waitingHeadline, "正在辨識遊戲…");
}

TEST(RadarWorkbenchModelTest, TheRsgDisplayAndTheRoomScanHaveTheirOwnHeadings) {
  RadarWorkbenchInputs thor;
  thor.detectedGame = "PowerOfThor";
  thor.detectedTitle = "雷神之鎚";
  thor.roomsIsThor = true;
  thor.roomsGame = "PowerOfThor";
  const auto display = RadarWorkbenchModel::state(thor, 1);
  EXPECT_EQ(display.title, "雷神，自動留下每一輪。");
  EXPECT_EQ(display.symbol, "bolt.shield");
  EXPECT_EQ(display.eyebrow, "ROOM RADAR");

  RadarWorkbenchInputs scan;
  scan.detectedGame = "sl2602";
  scan.roomsGame = "sl2602";
  scan.roomsRead = 35;
  scan.roomsTotal = 80;
  scan.roomsVerified = 12;
  scan.roomsMatching = 4;
  const auto rooms = RadarWorkbenchModel::state(scan, 1);
  EXPECT_EQ(rooms.title, "把找房，交給 JIX。");
  EXPECT_EQ(rooms.counters[0].title, "已讀房間");
  // Read rooms appear over the total, here 35 / 80; verified and matching rooms are counted in 房.
  EXPECT_EQ(rooms.counters[0].value, "35 / 80");
  EXPECT_EQ(rooms.counters[1].title, "近30天資料");
  EXPECT_EQ(rooms.counters[1].value, "12 房");
  EXPECT_EQ(rooms.counters[2].title, "符合條件");
  EXPECT_EQ(rooms.counters[2].value, "4 房");
}

class RadarWorkbenchReadTest : public test::BrowserSessionTest {};

// A fresh session has no detected game and shows the placeholder site name, so the page waits.
TEST_F(RadarWorkbenchReadTest, ReadsTheSessionAndItsStores) {
  auto inputs = RadarWorkbenchModel::read(session());
  EXPECT_FALSE(inputs.detectedGame);
  EXPECT_EQ(inputs.visibleSite, "尚未開啟網站");
  EXPECT_EQ(RadarWorkbenchModel::content(inputs), Content::waiting);

  // Opening the RSG game window, setting the detected game and filling the room stores turns the
  // read inputs into an RSG display, with the game window's site as the visible site.
  openGameWindow(test::kRsgGameUrl);
  access().setDetectedGame("PowerOfThor");
  fillRoomStores();
  inputs = RadarWorkbenchModel::read(session());
  EXPECT_TRUE(inputs.hasGameWindow);
  EXPECT_TRUE(inputs.roomsIsThor);
  EXPECT_EQ(inputs.visibleSite, "rsg-web07.rsg.example");
  EXPECT_EQ(RadarWorkbenchModel::content(inputs), Content::rsgDisplay);
}

}  // namespace
}  // namespace jix
