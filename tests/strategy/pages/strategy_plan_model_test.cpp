/*
 * Tests StrategyPlanModel over a real JixStrategyStore, in-memory defaults, a manual scheduler on
 * a fake clock, window memory and recorded radar actions. The model is built lazily, so a test can
 * seed the store, defaults or window before its first shown() call. A test can also reset model_
 * to get a fresh model that reads that state anew. Cases cover selection fallback and following,
 * boundary text parsing, activation counts, restored fields, per-profile drafts, scroll timing,
 * place text and which page blocks show.
 */
#include "strategy/pages/strategy_plan_model.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace jix::strategy {
namespace {

// A member key of 24 hex characters; the constructor switches the store to it, and shown() passes
// it as the profile by default.
const std::string kOwner = "0123456789abcdef01234567";
constexpr std::int64_t kT0 = 1'700'000'000'000;

class StrategyPlanModelTest : public ::testing::Test {
 protected:
  StrategyPlanModelTest() {
    store_.switchMember(kOwner);
    actions_.openRadar = [this](JixStrategyGame game) { radar_.push_back(game); };
    actions_.openTailRadar = [this](JixStrategyGame game) { tailRadar_.push_back(game); };
  }

  // Built on first use, so state seeded in the test body is what the model reads when it is made.
  StrategyPlanModel& model() {
    if (!model_) {
      model_ =
          std::make_unique<StrategyPlanModel>(store_, defaults_, scheduler_, window_,
                                              JixStrategySource::all(JixStrategySourceLinks::placeholders()), actions_);
    }
    return *model_;
  }
  StrategyPlanModel& shown(std::optional<std::string> detected = std::nullopt,
                           std::optional<std::string> profile = kOwner) {
    // Calls appear on every use, even on an existing model.
    model().appear(detected, profile, false);
    return *model_;
  }

  platform::FakeClock clock_{kT0};
  platform::ManualScheduler scheduler_{clock_};
  platform::MemoryDefaults defaults_;
  JixStrategyStore store_{defaults_, clock_};
  StrategyWindowMemory window_;
  StrategyPageActions actions_;
  std::vector<JixStrategyGame> radar_;
  std::vector<JixStrategyGame> tailRadar_;
  std::unique_ptr<StrategyPlanModel> model_;
};

// An unknown stored game falls back to seth1 and an unknown pace to fast. Both stored texts stay
// as written until the user sets a pace, which stores that pace's own name.
TEST_F(StrategyPlanModelTest, UnknownStoredSelectionAndPaceFallBackWithoutBeingRewritten) {
  window_.selectedGameRaw = "old-game";
  defaults_.setString(StrategyPlanModel::kPaceKey, "turbo");
  auto& page = shown();
  EXPECT_EQ(page.selectedGame(), JixStrategyGame::seth1);
  EXPECT_EQ(window_.selectedGameRaw, "old-game");
  EXPECT_EQ(page.settings().baccaratPace, JixBaccaratPace::fast);
  EXPECT_EQ(defaults_.getString(StrategyPlanModel::kPaceKey), "turbo");
  page.setPace(JixBaccaratPace::standard);
  EXPECT_EQ(defaults_.getString(StrategyPlanModel::kPaceKey), "standard");
}

// A detected id naming a plan game wins over the running plan. An id that names none leaves the
// running plan's game, thor1, and a later known id moves the selection.
TEST_F(StrategyPlanModelTest, SelectionFollowsTheDetectedPlanGameThenTheRunningPlan) {
  ASSERT_TRUE(store_.start(JixStrategyGame::thor1, JixStrategyKind::observe30, {}));
  EXPECT_EQ(shown("golden-seth").selectedGame(), JixStrategyGame::seth2);
  model_.reset();
  EXPECT_EQ(shown("DG-baccarat").selectedGame(), JixStrategyGame::thor1);
  model_->detectedGameChanged("MT-table");  // no plan game: the selection stays
  EXPECT_EQ(model_->selectedGame(), JixStrategyGame::thor1);
  model_->detectedGameChanged("PowerOfThor2");
  EXPECT_EQ(model_->selectedGame(), JixStrategyGame::thor2);
}

// Loss text must be a plain decimal of at most two places below 1e12 for the settings to be valid,
// yet a refused number is still parsed into lossBoundary, as 0.001 and 1e12 show. Baccarat ignores
// the loss text. A bad or zero profit spoils only the guard, and profitBoundary stays unset in
// every row.
TEST_F(StrategyPlanModelTest, BoundaryTextsDecideSettingsAndValidity) {
  struct Row {
    const char* name;
    JixStrategyGame game;
    const char* loss;
    const char* profit;
    bool validSettings;
    bool validGuard;
    std::optional<double> lossBoundary;
  };
  const Row rows[] = {
      {"all empty", JixStrategyGame::seth1, "", "", true, true, std::nullopt},
      {"decimal comma", JixStrategyGame::seth1, "12,5", "", false, false, std::nullopt},
      {"leading space", JixStrategyGame::seth1, " 12", "", false, false, std::nullopt},
      {"trailing space", JixStrategyGame::seth1, "12 ", "", false, false, std::nullopt},
      {"plain loss", JixStrategyGame::seth1, "12.5", "", true, true, 12.5},
      {"three decimals", JixStrategyGame::seth1, "0.001", "", false, false, 0.001},
      {"largest", JixStrategyGame::seth1, "999999999999.99", "", true, true, 999999999999.99},
      {"too large", JixStrategyGame::seth1, "1000000000000", "", false, false, 1e12},
      {"baccarat ignores the loss", JixStrategyGame::baccarat, "12,5", "", true, true, std::nullopt},
      {"bad profit leaves settings valid", JixStrategyGame::seth1, "", "abc", true, false, std::nullopt},
      {"zero profit", JixStrategyGame::seth1, "", "0", true, false, std::nullopt},
  };
  auto& page = shown();
  // Rows run on one page in turn, each replacing the previous row's texts.
  for (const auto& row : rows) {
    page.selectGame(row.game);
    page.setLossText(row.loss);
    page.setProfitText(row.profit);
    EXPECT_EQ(page.validSettings(), row.validSettings) << row.name;
    EXPECT_EQ(page.validGuard(), row.validGuard) << row.name;
    EXPECT_EQ(page.settings().lossBoundary, row.lossBoundary) << row.name;
    EXPECT_EQ(page.settings().profitBoundary, std::nullopt) << row.name;
  }
}

// activationTick grows only when the store accepts a start, and each refused start leaves it as it
// was.
TEST_F(StrategyPlanModelTest, StartsCountActivationsOnlyWhenTheStoreAccepts) {
  auto& page = shown();
  page.selectGame(JixStrategyGame::seth2);
  ASSERT_TRUE(page.startCatalogue(JixStrategyKind::observe50));
  EXPECT_EQ(page.activationTick(), 1);
  EXPECT_TRUE(page.runningOnSelected(JixStrategyKind::observe50));
  // The store refuses a baccarat plan on a slot game.
  EXPECT_FALSE(page.startCatalogue(JixStrategyKind::banker));
  EXPECT_EQ(page.activationTick(), 1);
  page.setProfitText("12,5");
  // The comma makes the profit unreadable, so the guard is refused and the tick stays at 1.
  EXPECT_FALSE(page.startGuard());
  page.setProfitText("300");
  page.setGuardZeroPayout(true);
  ASSERT_TRUE(page.startGuard());
  EXPECT_EQ(page.activationTick(), 2);
  EXPECT_EQ(store_.settings().profitBoundary, 300);
  EXPECT_TRUE(store_.settings().guardZeroPayout);
}

// Selecting a game that runs a guard loads the guard's figures into the fields over typed text,
// with the loss shown to two decimals.
TEST_F(StrategyPlanModelTest, ReturningToAGameWithARunningGuardRestoresItsFields) {
  JixStrategySettings guard;
  guard.lossBoundary = 300;
  guard.zeroLimit = 10;
  guard.guardZeroPayout = true;
  ASSERT_TRUE(store_.start(JixStrategyGame::seth2, JixStrategyKind::sessionGuard, guard));
  auto& page = shown("egyptian-mythology");
  page.setLossText("7");
  page.selectGame(JixStrategyGame::seth2);
  EXPECT_EQ(page.lossText(), "300.00");
  EXPECT_EQ(page.zeroLimit(), 10);
  EXPECT_TRUE(page.guardZeroPayout());
  page.selectGame(JixStrategyGame::seth1);
  EXPECT_EQ(page.lossText(), "300.00");  // nothing runs on seth1: the fields stay
}

// Changing the pace leaves the running plan alone and offers an apply step. applyPace restarts the
// same plan kind with the new pace, after which nothing is left to offer.
TEST_F(StrategyPlanModelTest, BaccaratPaceIsRestoredAndAppliedByRestartingTheRun) {
  JixStrategySettings running;
  running.baccaratPace = JixBaccaratPace::fast;
  running.roundLimit = 50;
  ASSERT_TRUE(store_.start(JixStrategyGame::baccarat, JixStrategyKind::followTwo, running));
  auto& page = shown("T9-Baccarat");
  EXPECT_EQ(page.pace(), JixBaccaratPace::fast);
  EXPECT_EQ(page.roundLimit(), 50);
  EXPECT_FALSE(page.paceApplyOffered());
  page.setPace(JixBaccaratPace::selective);
  EXPECT_EQ(store_.settings().baccaratPace, JixBaccaratPace::fast);  // the run keeps its pace
  ASSERT_TRUE(page.paceApplyOffered());
  ASSERT_TRUE(page.applyPace());
  EXPECT_EQ(store_.kind(), JixStrategyKind::followTwo);
  EXPECT_EQ(store_.settings().baccaratPace, JixBaccaratPace::selective);
  EXPECT_FALSE(page.paceApplyOffered());
  ASSERT_TRUE(store_.start(JixStrategyGame::baccarat, JixStrategyKind::banker, running));
  EXPECT_FALSE(page.paceApplyOffered());  // the banker plan has no pace
}

// Draft edits are stored per profile and game. A storable edit feeds the ladder card's settings,
// while unstorable text marks the save failed and leaves flatTail without settings.
TEST_F(StrategyPlanModelTest, DraftEditsAreSavedPerProfileAndGameAndRestored) {
  auto& page = shown();
  page.editDraft(SlotDraftField::base, "6");
  EXPECT_FALSE(page.slotDraftSaveFailed());
  EXPECT_EQ(*page.cardSettings(JixStrategyKind::ladder), *StrategyPlanRules::cardSettings(JixStrategyKind::ladder, [] {
    SlotStakeDraft d;
    d.base = "6";
    return d;
  }()));
  page.editDraft(SlotDraftField::loss, "12,5");
  EXPECT_TRUE(page.slotDraftSaveFailed());  // the comma cannot be stored
  EXPECT_FALSE(page.cardSettings(JixStrategyKind::flatTail));
  page.editDraft(SlotDraftField::loss, "");
  EXPECT_FALSE(page.slotDraftSaveFailed());

  // A fresh model restores the owner's draft. With no profile the draft starts empty, and edits
  // are kept in memory but report a failed save.
  model_.reset();
  EXPECT_EQ(shown().draft().base, "6");
  model_->profileKeyChanged(std::nullopt);  // another profile never sees these drafts
  EXPECT_EQ(model_->draft(), SlotStakeDraft{});
  model_->editDraft(SlotDraftField::flat, "20");
  EXPECT_TRUE(model_->slotDraftSaveFailed());
  EXPECT_EQ(model_->draft().flat, "20");
}

// With no stored draft and no profile, the draft is filled from the running ladder's settings,
// base 5.00. It counts as unchanged until an edit, and starting the plan with that edit makes it
// match again.
TEST_F(StrategyPlanModelTest, RunningLadderWithoutStoredDraftShowsItsStakesAndNoChangeNotice) {
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::ladder,
                           *StrategyPlanRules::cardSettings(JixStrategyKind::ladder, {})));
  auto& page = shown(std::nullopt, std::nullopt);
  EXPECT_EQ(page.draft().base, "5.00");
  EXPECT_TRUE(page.runningOnSelected(JixStrategyKind::ladder));
  EXPECT_FALSE(page.draftChanged(JixStrategyKind::ladder));
  page.editDraft(SlotDraftField::attack, "41");
  EXPECT_TRUE(page.draftChanged(JixStrategyKind::ladder));
  ASSERT_TRUE(page.startSlotPlan(JixStrategyKind::ladder));
  EXPECT_FALSE(page.draftChanged(JixStrategyKind::ladder));
}

// openPlan expands the disclosure and asks for a scroll 150 ms later. At 149 ms nothing is asked;
// at 150 ms the request count turns 1 with the card's name as target.
TEST_F(StrategyPlanModelTest, OpeningAPlanScrollsLaterOnlyWhileTheGameStaysSelected) {
  window_.selectedGameRaw = "GodsofWarThorVSSeth";
  auto& page = shown();
  page.openPlan(JixStrategyKind::observe30);
  EXPECT_TRUE(page.morePlansExpanded());
  scheduler_.advanceMs(149);
  EXPECT_EQ(page.scrollRequest(), 0);
  scheduler_.advanceMs(1);
  EXPECT_EQ(page.scrollRequest(), 1);
  EXPECT_EQ(page.scrollTarget(), "strategy-card-observe30");

  page.setMorePlansExpanded(false);
  page.openPlan(JixStrategyKind::ladder);  // the ladder card is outside the disclosure
  EXPECT_FALSE(page.morePlansExpanded());
  // Changing game before the delay ends drops the pending scroll, so 200 ms later the count is
  // still 1.
  page.selectGame(JixStrategyGame::thor1);
  scheduler_.advanceMs(200);
  EXPECT_EQ(page.scrollRequest(), 1);
}

// place gives the companion's room only while the companion is connected, its game is the game in
// view, and the detected game is that game too. For baccarat it gives the active table while the
// baccarat feed is connected.
TEST_F(StrategyPlanModelTest, PlaceTextNamesTheTableOrMachineOfTheGameInView) {
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  auto& page = shown("egyptian-mythology");
  StrategyPageFeeds feeds;
  feeds.detectedGame = "egyptian-mythology";
  feeds.companionConnected = true;
  feeds.companionGame = "egyptian-mythology";
  feeds.companionRoom = "1234";
  EXPECT_EQ(page.place(feeds), "1234");
  feeds.companionGame = "golden-seth";
  EXPECT_EQ(page.place(feeds), std::nullopt);
  feeds.companionGame = "egyptian-mythology";
  feeds.detectedGame = "DG-baccarat";
  EXPECT_EQ(page.place(feeds), std::nullopt);

  ASSERT_TRUE(store_.start(JixStrategyGame::baccarat, JixStrategyKind::banker, {}));
  feeds.detectedGame = "T9-Baccarat";
  feeds.baccaratConnected = true;
  feeds.activeTableID = 12;
  EXPECT_EQ(page.place(feeds), "12");
  feeds.baccaratConnected = false;
  EXPECT_EQ(page.place(feeds), std::nullopt);
}

// Baccarat shows its settings, pace and betting blocks; godsWar shows its picker and the
// more-plans disclosure. seth1 shows the room preset and collection, with the guard among the slot
// plans.
TEST_F(StrategyPlanModelTest, BlocksFollowTheSelectedGameAndWidth) {
  auto& page = shown();
  StrategyPageFeeds feeds;
  page.selectGame(JixStrategyGame::baccarat);
  page.toggleSettings();
  auto b = page.blocks(feeds, 900);
  EXPECT_TRUE(b.settingsToggle && b.settingsPanel && b.pacePicker && b.bettingPanel && b.standardPlans);
  EXPECT_FALSE(b.sectionPicker || b.slotPlans || b.roomPreset || b.collection || b.godsWarPicker);

  page.selectGame(JixStrategyGame::godsWar);
  b = page.blocks(feeds, 900);
  EXPECT_FALSE(b.settingsToggle || b.settingsPanel || b.guardInSlotPlans);
  EXPECT_TRUE(b.godsWarPicker && b.morePlansDisclosure && b.slotPlans && b.sectionPicker);

  page.selectGame(JixStrategyGame::seth1);
  b = page.blocks(feeds, 900);
  EXPECT_TRUE(b.roomPreset && b.collection && b.guardInSlotPlans && !b.morePlansDisclosure);

  // The symbol section of a game without a symbol profile shows the plans, but hides the header
  // rows below 600 points; 600 itself is regular.
  page.setShowSymbolConditions(true);
  b = page.blocks(feeds, 599);
  EXPECT_FALSE(b.header || b.gameRow || b.symbolEditor);
  EXPECT_TRUE(b.standardPlans);
  EXPECT_TRUE(page.blocks(feeds, 600).header);
  // Once egyptian-mythology has a symbol profile, seth1's symbol section shows the editor in place
  // of the plans, status card and settings toggle.
  feeds.symbolProfiles.insert("egyptian-mythology");
  b = page.blocks(feeds, 900);
  EXPECT_TRUE(b.symbolEditor);
  EXPECT_FALSE(b.standardPlans || b.statusCard || b.settingsToggle);
}

// A running plan brings the status card and hides the recommendations. previousGameNotice shows
// only when another supported game is detected, not for an unsupported id.
TEST_F(StrategyPlanModelTest, RunningPlanShowsStatusAndHidesRecommendationsUntilFinished) {
  auto& page = shown("PowerOfThor");
  StrategyPageFeeds feeds;
  feeds.detectedGame = "PowerOfThor";
  EXPECT_TRUE(page.blocks(feeds, 900).recommendationCard);
  ASSERT_TRUE(page.startCatalogue(JixStrategyKind::observe30));
  auto b = page.blocks(feeds, 900);
  EXPECT_TRUE(b.statusCard);
  EXPECT_FALSE(b.recommendationGroup || b.previousGameNotice);
  feeds.detectedGame = "golden-seth";
  EXPECT_TRUE(page.blocks(feeds, 900).previousGameNotice);
  feeds.detectedGame = "DG-baccarat";
  EXPECT_FALSE(page.blocks(feeds, 900).previousGameNotice);
}

// Only the older list unreadable: the warning shows beside the usual plays of the readable runs.
// The list itself unreadable: the usual-plays card is left out, since nothing of it is known.
TEST_F(StrategyPlanModelTest, AnUnreadableOlderListWarnsButKeepsTheRecommendationCard) {
  const std::string other = "fedcba9876543210fedcba98";
  // Text that is not a history list is stored under this member's key 1 before the store switches
  // to the member, so that list fails to load.
  defaults_.setString(*JixStrategyHistory::key(other, 1), "broken");
  store_.switchMember(other);
  auto& page = shown(std::nullopt, other);
  page.selectGame(JixStrategyGame::seth1);
  StrategyPageFeeds feeds;
  auto b = page.blocks(feeds, 900);
  EXPECT_TRUE(b.historyReadWarning);
  EXPECT_TRUE(b.recommendationCard);

  // After key 2 is spoiled too, retryHistoryLoad reads both again: the warning stays and the
  // recommendation card is dropped.
  defaults_.setString(*JixStrategyHistory::key(other, 2), "broken");
  store_.retryHistoryLoad();
  b = page.blocks(feeds, 900);
  EXPECT_TRUE(b.historyReadWarning);
  EXPECT_FALSE(b.recommendationCard);
}

// Both openers pass the selected game to the action hooks the fixture constructor set, which
// record each call.
TEST_F(StrategyPlanModelTest, RoomPresetAndTailFilterOpenTheRadarForTheSelectedGame) {
  auto& page = shown();
  page.selectGame(JixStrategyGame::seth2);
  page.openRoomPreset();
  page.openTailRoomFilter();
  EXPECT_EQ(radar_, std::vector<JixStrategyGame>{JixStrategyGame::seth2});
  EXPECT_EQ(tailRadar_, std::vector<JixStrategyGame>{JixStrategyGame::seth2});
}

}  // namespace
}  // namespace jix::strategy
