/*
 * Tests CloudRadarPageController, which turns user actions and page appearance into commands on a
 * recording double and keeps the presentation state of filters and the candidate sheet. Each test
 * reads the recorded call names in order, so the expected lists pin both which commands run and
 * their sequence. The fixture builds the controller on first use, calls appear once and clears the
 * calls, so a test sees only what its own actions cause. Inputs are read through a callback on
 * every use, so edits to inputs_ show on the next call.
 */
#include "radar/pages/cloud_radar_page_controller.hpp"

#include <gtest/gtest.h>

#include "radar/pages/cloud_radar_page_fixture.hpp"

namespace jix::radar {
namespace {

using Calls = std::vector<std::string>;
using Field = CloudRadarFilterField;

class CloudRadarPageControllerTest : public ::testing::Test {
 protected:
  // The 42 is the machine that the first follow call names.
  CloudRadarPageControllerTest() { test::playing(inputs_, "42"); }

  CloudRadarPageController& controller() {
    if (!controller_) {
      // The inputs callback returns a copy of inputs_ on each call, so the controller always sees
      // the test's latest edits.
      controller_.emplace(
          commands_, [this] { return inputs_; },
          CloudRadarPageController::Actions{.openGame = [this] { commands_.calls.push_back("openGame"); },
                                            .switchRoom =
                                                [this](const JixRoomSwitchApproval& approval) {
                                                  // Actions record into the same call list as the
                                                  // commands, so their order relative to the store
                                                  // commands can be checked.
                                                  commands_.calls.push_back("switchRoom|" + approval.number);
                                                },
                                            .backToGameRadar = nullptr});
      // appear starts following the machine; its calls are then cleared so each test's list starts
      // empty.
      controller_->appear();
      commands_.calls.clear();
    }
    return *controller_;
  }

  CloudRadarPageInputs inputs_ = test::readyInputs();
  // commands_ is built from inputs_ and declared after it, so inputs_ is already initialised when
  // commands_ takes it.
  test::RecordingCommands commands_{inputs_};
  // optional so construction can wait until the first controller() call.
  std::optional<CloudRadarPageController> controller_;
};

TEST_F(CloudRadarPageControllerTest, FollowsTheMachineWhenItAppearsAndForgetsItWhenItGoes) {
  // Built directly with empty Actions, this controller skips the fixture's appear, so its whole
  // life is recorded.
  CloudRadarPageController page(commands_, [this] { return inputs_; }, {});
  page.observe();  // not on screen yet: nothing
  page.appear();
  page.disappear();
  EXPECT_EQ(commands_.calls, (Calls{"follow|42|egyptian-mythology", "clearFollowedRoom"}));
}

// Changing the game drops the filter focus, reloads with the game as the reason and follows again;
// selecting the same game once more only sets it.
TEST_F(CloudRadarPageControllerTest, AGameChangeRestartsTheReadThenFollowsUnderTheNewGame) {
  controller().focusFilter(Field::minimum);
  controller().selectGame("golden-seth");
  // The reader still reports the old game, so no machine is followed under the new one.
  EXPECT_EQ(commands_.calls, (Calls{"setGame|golden-seth", "filtersChanged|game", "follow|none|egyptian-mythology"}));
  EXPECT_FALSE(controller().presentation().focusedFilter);
  commands_.calls.clear();
  controller().selectGame("golden-seth");
  EXPECT_EQ(commands_.calls, (Calls{"setGame|golden-seth"}));
}

// Text edits reload each time and keep the focus, and picking a period drops it. A pick equal to
// the current value is still set but triggers no reload.
TEST_F(CloudRadarPageControllerTest, FilterEditsReloadAndKeepTheFocusWhilePickersTakeIt) {
  controller().focusFilter(Field::maximum);
  controller().editFilter(Field::maximum, "9");
  controller().editFilter(Field::maximum, "99");
  EXPECT_EQ(controller().presentation().focusedFilter, Field::maximum);
  controller().selectPeriod("today");
  EXPECT_FALSE(controller().presentation().focusedFilter);
  controller().selectPeriod("today");
  controller().chooseFreshSort();  // already fresh: no reload
  controller().selectSort("high");
  EXPECT_EQ(commands_.calls,
            (Calls{"setMaximumReturn|9", "filtersChanged", "setMaximumReturn|99", "filtersChanged", "setPeriod|today",
                   "filtersChanged", "setPeriod|today", "setSort|fresh", "setSort|high", "filtersChanged"}));
}

// Every field is set empty, but a reload follows only the two that had text; the maximum was
// already empty, so none follows it.
TEST_F(CloudRadarPageControllerTest, ClearingReloadsOncePerEmptiedTextAndKeepsThePanelOpen) {
  inputs_.store.minimumReturn = "90";
  inputs_.store.minimumVolume = "500";
  controller().toggleFilters();
  controller().clearFilters();
  EXPECT_EQ(commands_.calls,
            (Calls{"setMinimumReturn|", "filtersChanged", "setMaximumReturn|", "setMinimumVolume|", "filtersChanged"}));
  EXPECT_TRUE(controller().presentation().filtersExpanded);
}

// observe follows again only on a change: the room move and the disconnect each send one follow,
// and the repeated observe sends none.
TEST_F(CloudRadarPageControllerTest, RefollowsWhenTheReaderMovesOrDisconnects) {
  controller();
  inputs_.companion.current->room = "43";
  controller().observe();
  inputs_.companion.connected = false;
  controller().observe();
  controller().observe();
  EXPECT_EQ(commands_.calls, (Calls{"follow|43|egyptian-mythology", "follow|none|egyptian-mythology"}));
}

// Confirm approves with the number, game and sheet revision, cancels the store's choice and only
// then hands the approval to switchRoom.
TEST_F(CloudRadarPageControllerTest, ConfirmingHandsTheApprovalOverOnceAfterTheStoreCancels) {
  controller().choose("2");
  ASSERT_TRUE(controller().presentation().candidateSheet);
  EXPECT_EQ(controller().presentation().candidateRevision, test::kRevisionA);
  commands_.approveAnswer = test::approvalFor("2");
  controller().confirm();
  EXPECT_EQ(commands_.calls, (Calls{"choose|2", "approve|2|egyptian-mythology|aaaa", "cancel", "switchRoom|2"}));
  // After an approval is handed over, the presentation returns to its default.
  EXPECT_EQ(controller().presentation(), CloudRadarPresentation{});
  controller().dismissSheet();
  controller().cancelCandidate();
  EXPECT_EQ(commands_.calls.back(), "cancel");
  // Dismissing and cancelling later must not hand the approval over again.
  EXPECT_EQ(std::count(commands_.calls.begin(), commands_.calls.end(), "switchRoom|2"), 1);
}

// A refused choice opens no sheet. A refused approval keeps the sheet with its feedback, and going
// to the game then cancels and opens the game without a switch.
TEST_F(CloudRadarPageControllerTest, ARefusedChoiceOpensNoSheetAndOtherClosesHandNothingOver) {
  commands_.acceptChoice = false;
  controller().choose("2");
  EXPECT_FALSE(controller().presentation().candidateSheet);

  commands_.acceptChoice = true;
  controller().choose("2");
  controller().confirm();  // refused: the sheet stays with its feedback
  EXPECT_TRUE(controller().presentation().candidateSheet);
  EXPECT_EQ(controller().presentation().candidateFeedback, "資料或連線已變動，請重新核對這台。");
  controller().goToGame();
  EXPECT_EQ(commands_.calls,
            (Calls{"choose|2", "choose|2", "approve|2|egyptian-mythology|aaaa", "cancel", "openGame"}));
  // Leaving for the game clears the candidate number too.
  EXPECT_FALSE(controller().presentation().candidateNumber);
}

// Disappearing cancels the open choice before releasing the followed room, and the store selection
// is empty afterwards.
TEST_F(CloudRadarPageControllerTest, ASheetOpenWhenThePageGoesIsClosedWithIt) {
  controller().choose("2");
  controller().disappear();
  EXPECT_EQ(commands_.calls, (Calls{"choose|2", "cancel", "clearFollowedRoom"}));
  EXPECT_FALSE(controller().presentation().candidateSheet);
  EXPECT_FALSE(inputs_.store.selected);
}

// A recheck with no answer keeps the revision and sets failure feedback; one with an answer takes
// the new revision.
TEST_F(CloudRadarPageControllerTest, ARecheckTakesTheNewRevision) {
  controller().choose("2");
  controller().recheck();
  EXPECT_EQ(controller().presentation().candidateFeedback, "目前無法重新核對，請稍後再試。");
  commands_.recheckAnswer = test::kRevisionB;
  controller().recheck();
  EXPECT_EQ(controller().presentation().candidateRevision, test::kRevisionB);
  EXPECT_EQ(controller().presentation().candidateFeedback, "已重新核對雷達資料，請確認後換機。");
}

// Recheck feedback survives an observe while the store still selects the candidate under the same
// revision; a new revision, another selection or rooms becoming unselectable each clear it.
TEST_F(CloudRadarPageControllerTest, StaleFeedbackIsClearedWhileTheSheetIsOpen) {
  controller().choose("2");
  controller().recheck();
  inputs_.store.selected = "2";
  controller().observe();
  EXPECT_TRUE(controller().presentation().candidateFeedback);  // still the candidate's own number
  inputs_.store.page->revision = test::kRevisionB;
  controller().observe();
  EXPECT_FALSE(controller().presentation().candidateFeedback);

  controller().recheck();
  inputs_.store.selected = "3";
  controller().observe();
  EXPECT_FALSE(controller().presentation().candidateFeedback);

  controller().recheck();
  inputs_.store.canSelectRooms = false;
  controller().observe();
  EXPECT_FALSE(controller().presentation().candidateFeedback);
}

// Each action clears the filter focus before it runs; backToGameRadar was given as nullptr, so it
// records nothing.
TEST_F(CloudRadarPageControllerTest, ActionsTakeTheFocusAwayFirst) {
  controller().focusFilter(Field::volume);
  controller().turnPage(1);
  EXPECT_FALSE(controller().presentation().focusedFilter);
  controller().focusFilter(Field::volume);
  controller().readAllRooms();
  EXPECT_FALSE(controller().presentation().focusedFilter);
  controller().focusFilter(Field::volume);
  controller().openGame();
  EXPECT_FALSE(controller().presentation().focusedFilter);
  controller().backToGameRadar();  // not offered: nothing
  EXPECT_EQ(commands_.calls, (Calls{"turnPage|1", "readAllRooms", "openGame"}));
}

}  // namespace
}  // namespace jix::radar
