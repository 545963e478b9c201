/*
 * Tests CloudRadarCandidateState::make, which turns the page inputs and the presentation of an
 * open candidate sheet into the sheet's title, status, hints and which buttons work. Sheet builds
 * a ready case from the shared fixture, and each table row bends one input before the state is
 * made. Each row therefore shows which condition blocks confirming and which one wins when two
 * apply. A final test pins JixRoomSwitchGameState::evaluate, the reading of the game's status that
 * decides whether the game can synchronize.
 */
#include "radar/pages/cloud_radar_candidate_model.hpp"

#include <gtest/gtest.h>

#include "radar/pages/cloud_radar_page_fixture.hpp"
#include "radar/store/jix_room_switch_game_state.hpp"

namespace jix::radar {
namespace {

using Phase = JixRoomSwitchStore::Phase;
using Readiness = JixRoomSwitchGameState;

// The radar's game in the game window, room 2 chosen on the shown page and selected by the store.
struct Sheet {
  CloudRadarPageInputs inputs = test::readyInputs();
  CloudRadarPresentation presentation;

  // The presentation copies game and revision from the store when the sheet opens; a row that
  // changes either in the store makes the sheet stale.
  Sheet() {
    test::playing(inputs);
    inputs.store.selected = "2";
    presentation.candidateSheet = true;
    presentation.candidateNumber = "2";
    presentation.candidateGame = inputs.store.game;
    presentation.candidateRevision = inputs.store.revision();
  }
  // state() remakes the state from the current members on every call, so bends made before it take
  // effect.
  [[nodiscard]] CloudRadarCandidateState state() const { return CloudRadarCandidateState::make(inputs, presentation); }
};

TEST(CloudRadarCandidate, AReadyCandidateCanBeConfirmed) {
  const auto state = Sheet().state();
  EXPECT_EQ(state.title, "機台 #2");
  EXPECT_TRUE(state.room);
  EXPECT_TRUE(state.gameCanSynchronize);
  EXPECT_EQ(state.hint, "確認後會先同步遊戲，再切換機台。");
  // No status means nothing blocks: confirm is enabled and no recheck is offered.
  EXPECT_FALSE(state.status);
  EXPECT_FALSE(state.showsRecheck);
  EXPECT_TRUE(state.confirmEnabled);
}

TEST(CloudRadarCandidate, ShowsTheFirstBlockingCondition) {
  struct Row {
    const char* name;
    // A captureless lambda converts to this plain function pointer, and each one changes a single
    // thing on a fresh ready sheet.
    void (*bend)(Sheet&);
    // nullptr means the state must carry no status at all, and it is compared below as nullopt.
    const char* status;
    bool recheck;
    bool confirm;
  };
  // Recheck is offered only while the room is still eligible but the data moved under the sheet.
  // Confirm stays enabled only for conditions that may clear by themselves: loading, a notice, or
  // a selection not yet ready.
  const Row rows[] = {
      {"another game", [](Sheet& s) { s.inputs.store.game = "golden-seth"; }, "遊戲已變更，請關閉後重新挑選。", false,
       false},
      {"new revision, still eligible", [](Sheet& s) { s.inputs.store.page->revision = test::kRevisionB; },
       "房間資料已更新，請先重新核對這台。", true, false},
      {"new revision, room gone",
       [](Sheet& s) {
         s.inputs.store.page->revision = test::kRevisionB;
         // With the second listed room removed, the expected status shows that the candidate can
         // no longer be checked under the new revision.
         s.inputs.store.page->rooms.erase(s.inputs.store.page->rooms.begin() + 1);
       },
       "房間資料已更新；此台暫時無法核對，請等待或關閉後重選。", false, false},
      {"loading wins over a notice",
       [](Sheet& s) {
         s.inputs.store.loading = true;
         s.inputs.store.notice = "雲端暫時無法更新。";
       },
       "正在更新房間資料，完成後再確認。", false, true},
      {"notice", [](Sheet& s) { s.inputs.store.notice = "雲端暫時無法更新。"; }, "雲端暫時無法更新。 請更新後再確認。",
       false, true},
      {"selection moved", [](Sheet& s) { s.inputs.store.selected.emplace("3"); }, "選擇已失效，請重新核對這台。", true,
       false},
      {"selection moved, rooms not selectable",
       [](Sheet& s) {
         s.inputs.store.selected.reset();
         s.inputs.store.canSelectRooms = false;
       },
       "選擇已失效，請關閉後重新挑選。", false, false},
      {"room data too old", [](Sheet& s) { s.inputs.store.canSelectRoom = [](std::string_view) { return false; }; },
       "這台資料尚未更新或已超過 5 分鐘，請重新挑選。", false, false},
      {"selection not ready", [](Sheet& s) { s.inputs.store.selectionReady = false; },
       "房間資料尚在核對，請稍後再確認。", false, true},
      {"switch under way",
       [](Sheet& s) {
         // A switch already sent gives no status and disables both buttons.
         s.inputs.roomSwitch = {Phase::sent, true, "", "", std::nullopt};
       },
       nullptr, false, false},
      {"switch uncertain, revision changed",
       [](Sheet& s) {
         // An uncertain switch does not hide a revision change; the status is the same as for a
         // vanished room.
         s.inputs.roomSwitch.phase = Phase::uncertain;
         s.inputs.store.page->revision = test::kRevisionB;
       },
       "房間資料已更新；此台暫時無法核對，請等待或關閉後重選。", false, false},
  };
  for (const Row& row : rows) {
    // SCOPED_TRACE adds the row name to every failure inside the loop body.
    SCOPED_TRACE(row.name);
    // A fresh Sheet for each row keeps bends from piling up.
    Sheet sheet;
    row.bend(sheet);
    const auto state = sheet.state();
    EXPECT_EQ(state.status, row.status ? std::optional<std::string>(row.status) : std::nullopt);
    EXPECT_EQ(state.showsRecheck, row.recheck);
    EXPECT_EQ(state.confirmEnabled, row.confirm);
  }
}

// Here the feedback text alone decides recheck: the text a refused confirm leaves turns it on, and
// the text left after a successful recheck turns it off.
TEST(CloudRadarCandidate, OffersARecheckAfterARefusedApproval) {
  Sheet sheet;
  sheet.presentation.candidateFeedback = "資料或連線已變動，請重新核對這台。";
  EXPECT_TRUE(sheet.state().showsRecheck);
  sheet.presentation.candidateFeedback = "已重新核對雷達資料，請確認後換機。";
  EXPECT_FALSE(sheet.state().showsRecheck);
}

// Each row breaks one game condition; openGameTitle names the button that leads to the game, whose
// text changes when there is no game window.
TEST(CloudRadarCandidate, TellsWhyTheGameCannotSynchronize) {
  struct Row {
    const char* name;
    void (*bend)(Sheet&);
    const char* hint;
    const char* openGame;
  };
  const Row rows[] = {
      {"reader on another game", [](Sheet& s) { s.inputs.companion.game = "golden-seth"; },
       "請先回遊戲，等 JIX 同步機台與結算狀態。", "回到遊戲"},
      {"no game window, same game", [](Sheet& s) { s.inputs.browser.hasGameWindow = false; },
       "請先回遊戲，等 JIX 同步機台與結算狀態。", "前往遊戲"},
      {"no game window, no game",
       [](Sheet& s) {
         s.inputs.browser.hasGameWindow = false;
         // When there is no current game in the browser as well, the hint asks to open the same
         // game first.
         s.inputs.browser.currentGame.reset();
       },
       "請先開啟同款賽特，再回來換機。", "前往遊戲"},
      {"no reading", [](Sheet& s) { s.inputs.companion.current.reset(); }, "請回到遊戲，等待 JIX 同步遊戲狀態。",
       "回到遊戲"},
      {"automatic spins", [](Sheet& s) { s.inputs.companion.current->autoActive = true; },
       "請先停止自動轉，再等這輪結束。", "回到遊戲"},
      {"round pending", [](Sheet& s) { s.inputs.companion.hasPending = true; }, "請等這輪結算完成後再換機。",
       "回到遊戲"},
      {"review", [](Sheet& s) { s.inputs.companion.state = "review"; }, "本輪紀錄待核對，請先回遊戲處理。", "回到遊戲"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sheet sheet;
    row.bend(sheet);
    const auto state = sheet.state();
    EXPECT_FALSE(state.gameCanSynchronize);
    EXPECT_EQ(state.hint, row.hint);
    EXPECT_EQ(state.openGameTitle, row.openGame);
  }
  // A stale reading does not block synchronizing, unlike review.
  Sheet stale;
  stale.inputs.companion.state = "stale";
  EXPECT_TRUE(stale.state().gameCanSynchronize);
}

// The arguments are the status text and three flags. No status, or no value for the first flag,
// gives unknown. With the last flag set, the first two flags pick free, automatic or settling.
// With every flag clear, idle is ready and the other status tried counts as settling.
TEST(JixRoomSwitchGameState, EvaluatesTheReadingInOrder) {
  using Status = std::optional<std::string>;
  EXPECT_EQ(JixRoomSwitchGameState::evaluate(Status("idle"), true, true, true), Readiness::free);
  EXPECT_EQ(JixRoomSwitchGameState::evaluate(Status("idle"), true, false, true), Readiness::automatic);
  EXPECT_EQ(JixRoomSwitchGameState::evaluate(Status("idle"), false, false, true), Readiness::settling);
  EXPECT_EQ(JixRoomSwitchGameState::evaluate(std::nullopt, false, false, false), Readiness::unknown);
  // The status is compared as given; this spelling is not idle, so the game counts as settling.
  EXPECT_EQ(JixRoomSwitchGameState::evaluate(Status("spining"), false, false, false), Readiness::settling);
  EXPECT_EQ(JixRoomSwitchGameState::evaluate(Status("idle"), false, false, false), Readiness::ready);
  EXPECT_EQ(JixRoomSwitchGameState::evaluate(Status("idle"), std::nullopt, false, false), Readiness::unknown);
}

}  // namespace
}  // namespace jix::radar
