/*
 * Covers the rule editor for one game. Table tests check the pure title and pending-message rules
 * of JixSymbolActivationPresentation. The remaining tests cover SlotSymbolPlanPickerModel, which
 * holds an editable draft, saves it with activate and derives its whole screen from state(). They
 * tick symbols, step counts, apply the preset, save, pause and retry failed saves, and check how
 * the draft, the saved rule and incoming boards show on the cards and the bottom bar.
 */
#include "symbols/pages/slot_symbol_plan_picker_model.hpp"

#include <gtest/gtest.h>

#include "symbols/slot_symbol_store_fixture.hpp"

namespace jix::symbols::test {
namespace {

using Fault = jix::test::FaultyCalls::Fault;
using Bottom = SlotSymbolPlanPickerState::Bottom;

// Each row gives applied, active, fresh, reader state and conflict. An unapplied rule is titled by
// activity alone. An applied one reads as paused on a conflict or a blocked reader, and waits for
// the game when the report is not fresh. Otherwise it names the reader state, and a missing state
// reads as waiting for a board.
TEST(JixSymbolActivationPresentation, TitlesFollowTheRuleAndTheReader) {
  struct Row {
    bool applied, active, fresh;
    std::optional<std::string> state;
    bool conflict;
    const char* title;
  };
  const Row rows[] = {
      {false, false, true, "ready", false, "啟用圖案提醒"},
      {false, true, true, "ready", true, "套用圖案條件"},
      {true, true, true, "ready", true, "已啟用 · 提醒暫停"},
      {true, true, false, "ready", false, "已啟用 · 等待遊戲"},
      {true, true, true, std::nullopt, false, "已啟用 · 等待盤面"},
      {true, true, true, "ready", false, "已啟用 · 自動偵測"},
      {true, true, true, "spinning", false, "已啟用 · 等待停穩"},
      {true, true, true, "unsupported", false, "已啟用 · 版本待確認"},
      {true, true, true, "blocked", false, "已啟用 · 提醒暫停"},
      {true, true, true, "waiting", false, "已啟用 · 等待盤面"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(JixSymbolActivationPresentation::title(row.applied, row.active, row.fresh, row.state, row.conflict),
              row.title);
  }
}

// A message appears only for an active rule whose draft is not applied. Its wording depends on
// whether the draft still has conditions.
TEST(JixSymbolActivationPresentation, TellsAboutADraftThatIsNotInForce) {
  struct Row {
    bool active, applied, hasConditions;
    std::optional<std::string> message;
  };
  const Row rows[] = {
      {true, false, true, "條件尚未套用，仍保留原本設定。"},
      {true, false, false, "條件已清除，但原設定仍保留；按暫停可停止提醒。"},
      {false, false, true, std::nullopt},
      {true, true, true, std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(JixSymbolActivationPresentation::pendingMessage(row.active, row.applied, row.hasConditions), row.message);
  }
}

class SlotSymbolPlanPickerTest : public SlotSymbolStoreTest {
 protected:
  SlotSymbolPlanPickerModel editor(const std::string& game = "seth", bool compact = false) {
    SlotSymbolPlanPickerModel model(store(), *store().profile(game), compact);
    // load brings the saved rule into the draft. The tiny models below skip it and use a profile
    // the store does not list.
    model.load();
    return model;
  }
};

TEST_F(SlotSymbolPlanPickerTest, AGameWithoutARuleStartsEmptyAndOff) {
  store().switchMember(kKey, now());
  const auto model = editor();
  const auto state = model.state();
  EXPECT_EQ(model.draft(), JixSymbolSettings{});
  EXPECT_EQ(state.activationTitle, "啟用圖案提醒");
  EXPECT_FALSE(state.activationEnabled);
  EXPECT_FALSE(state.pendingMessage);
  EXPECT_EQ(state.bottom, Bottom::none);
  EXPECT_FALSE(state.pauseVisible || state.readerStatus || state.highlighted);
  EXPECT_EQ(state.cards.size(), 4U);
  EXPECT_EQ(state.cards[0].liveText, "點圖勾選");
  EXPECT_EQ(state.countRule, "至少指定數量就提醒；請自行決定下一步。");
}

TEST_F(SlotSymbolPlanPickerTest, TickingStartsFromFiveOrTheWholeBoardAndStepsStayOnTheBoard) {
  auto small = atgProfile("tiny");
  small.columns = 3;
  small.rows = 1;
  SlotSymbolPlanPickerModel tiny(store(), small, false);
  // On a 3 × 1 board a fresh tick starts at the whole board, 3, instead of 5, and plus is off at
  // that ceiling.
  tiny.toggle("eye");
  EXPECT_EQ(tiny.count("eye"), 3);
  EXPECT_FALSE(tiny.state().cards[0].plusEnabled);

  auto model = editor();  // 15 cells
  model.toggle("eye");
  EXPECT_EQ(model.count("eye"), 5);
  // Updates clamp to the board: 0 becomes 1, and 99 becomes the 15 cells.
  model.update("eye", 0);
  EXPECT_EQ(model.count("eye"), 1);
  EXPECT_FALSE(model.state().cards[0].minusEnabled);
  model.update("eye", 99);
  EXPECT_EQ(model.count("eye"), 15);
  model.update("coin", 4);  // not ticked
  EXPECT_FALSE(model.count("coin"));
  model.toggle("eye");
  model.toggle("eye");
  EXPECT_EQ(model.count("eye"), 5);  // unticking forgot the count
  EXPECT_EQ(model.state().cards[0].accessibilityValue, "已勾選，至少 5 個");
  EXPECT_EQ(model.state().cards[0].liveText, "等待盤面連線");
}

TEST_F(SlotSymbolPlanPickerTest, ActivationSavesTheDraftAndAnyEditMakesItPendingAgain) {
  store().switchMember(kKey, now());
  auto model = editor();
  model.toggle("eye");
  model.toggle("coin");
  // No reader has reported yet, so the applied rule's title waits for the game and the start
  // button is off.
  ASSERT_TRUE(model.activate());
  EXPECT_TRUE(model.applied());
  EXPECT_TRUE(store().configuration("seth").enabled);
  EXPECT_EQ(model.state().activationTitle, "已啟用 · 等待遊戲");
  EXPECT_FALSE(model.state().activationEnabled);

  // The same symbols in another order are another rule.
  model.toggle("eye");
  model.toggle("eye");
  auto state = model.state();
  EXPECT_FALSE(model.applied());
  EXPECT_EQ(state.activationTitle, "套用圖案條件");
  EXPECT_EQ(state.pendingMessage, "條件尚未套用，仍保留原本設定。");
  EXPECT_EQ(state.bottom, Bottom::activation);

  // Clearing leaves no conditions, so activation is off, and the bottom bar offers pause because
  // the saved rule is still enabled.
  model.clear();
  state = model.state();
  EXPECT_EQ(state.pendingMessage, "條件已清除，但原設定仍保留；按暫停可停止提醒。");
  EXPECT_FALSE(state.activationEnabled);
  EXPECT_EQ(state.bottom, Bottom::pause);
  model.pause();
  EXPECT_FALSE(store().configuration("seth").enabled);
  EXPECT_EQ(model.state().bottom, Bottom::none);
}

TEST_F(SlotSymbolPlanPickerTest, ThePresetReplacesTheConditionsWithoutClamping) {
  auto model = editor();
  model.toggle("coin");
  model.toggle("bell");
  model.toggle("lamp");
  model.setAmount(1);
  // The preset replaces the three ticked symbols with at least 5 eyes and resets the amount that
  // was set to 1.
  model.preset();
  EXPECT_EQ(model.draft().conditions, (std::vector<JixSymbolCondition>{{"eye", 5}}));
  EXPECT_EQ(model.draft().amount, JixSymbolAmount::atLeast);

  auto small = atgProfile("tiny");
  small.columns = 2;
  small.rows = 2;
  store().switchMember(kKey, now());
  SlotSymbolPlanPickerModel tiny(store(), small, false);
  // The preset's 5 eyes exceed the 4 cells of the 2 × 2 board and are not clamped, so activation
  // is refused until a decrement brings the count to 4.
  tiny.preset();
  EXPECT_FALSE(tiny.canActivate());
  tiny.decrement("eye");
  EXPECT_EQ(tiny.count("eye"), 4);
}

TEST_F(SlotSymbolPlanPickerTest, AFailedSaveCanBeRetriedAndAnotherGamesFailedPauseBlocksActivation) {
  store().switchMember(kKey, now());
  auto model = editor();
  model.toggle("eye");
  calls_.fault = Fault::rename;
  // The rename fault fails the save. The model then shows the store's settings notice and keeps
  // the start button usable for a retry.
  EXPECT_FALSE(model.activate());
  EXPECT_EQ(model.state().settingsError, store().settingsNotice());
  EXPECT_EQ(model.state().activationTitle, "啟用圖案提醒");
  EXPECT_TRUE(model.state().activationEnabled);
  calls_.fault = Fault::none;
  EXPECT_TRUE(model.activate());

  // thor gets its own rule and its pause then fails, leaving a settings issue that belongs to
  // another game.
  ASSERT_TRUE(store().set(rule({{"eye", 2}}), "thor", now()));
  calls_.fault = Fault::rename;
  EXPECT_FALSE(store().pause("thor"));
  calls_.fault = Fault::none;
  model.toggle("coin");
  const auto state = model.state();
  // That open issue disables activation for seth and offers a pause retry instead.
  EXPECT_FALSE(state.activationEnabled);
  EXPECT_TRUE(state.retryPauseVisible);
  EXPECT_FALSE(state.pauseVisible);  // the rule reads as off while the issue is open
  model.retryPause();
  EXPECT_FALSE(store().settingsIssue());
  EXPECT_FALSE(store().configuration("thor").enabled);
}

TEST_F(SlotSymbolPlanPickerTest, TheLiveSummaryFollowsTheSavedRuleAndTheIconsFollowTheMode) {
  store().switchMember(kKey, now());
  auto model = editor();
  model.toggle("eye");
  ASSERT_TRUE(model.activate());
  // The board has two eyes and one coin, short of the saved 5 eyes, so no alert is raised.
  ASSERT_TRUE(receive(ready(board({4, 4, 1}, "spin-1", now()))));
  // Ticking coin changes only the draft. The live summary still follows the saved eye-only rule,
  // while the coin card shows its own live count.
  model.toggle("coin");
  auto state = model.state();
  EXPECT_EQ(state.liveSummary, "目前盤面 · 眼睛 2/5");
  EXPECT_EQ(state.cards[1].liveText, "目前盤面 1 個");
  EXPECT_FALSE(state.readerStatus->warning);
  EXPECT_EQ(state.latestAlert, std::nullopt);

  // In compact layout the two-mode game uses two grid columns, and it shows the thor variant until
  // a board reports another mode.
  auto gods = editor("GodsofWarThorVSSeth", true);
  EXPECT_EQ(gods.state().cards[0].variant, "thor");
  EXPECT_EQ(gods.state().layout.gridColumns, 2);
  auto sethBoard = board({4}, "g-1", now());
  sethBoard.mode = "seth";
  ASSERT_TRUE(receive(ready(sethBoard, "GodsofWarThorVSSeth")));
  EXPECT_EQ(gods.state().cards[0].variant, "seth");
  gods.setMode(1);
  EXPECT_EQ(gods.state().cards[0].variant, "thor");
  EXPECT_TRUE(gods.state().modePickerVisible);
  EXPECT_TRUE(gods.state().includeFreeVisible);
  EXPECT_FALSE(editor("thor").state().includeFreeVisible);
}

}  // namespace
}  // namespace jix::symbols::test
