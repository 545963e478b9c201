/*
 * Tests CompanionLivePageModel::state, which derives the live page's save-failure notice, review
 * card, unresolved-round lines, symbol section and plan card from CompanionDockFacts. The facts
 * helper marks PowerOfThor as an rsg game and golden-seth or egyptian-mythology as companion
 * games. Any other game is left as neither, and the game is also copied into the snapshot. Each
 * test then sets the phase, counts or symbol facts it needs.
 */
#include "companion/companion_live_page_model.hpp"

#include <gtest/gtest.h>

namespace jix::slots {
namespace {

CompanionDockFacts facts(std::optional<std::string> game) {
  CompanionDockFacts facts;
  facts.detectedGame = game;
  facts.isActive = true;
  if (game) {
    facts.rsgGame = *game == "PowerOfThor";
    facts.companionGame = *game == "golden-seth" || *game == "egyptian-mythology";
  }
  facts.snapshot.game = game;
  return facts;
}

TEST(CompanionLivePageModelTest, SaveFailureNoticesWithholdTheReviewCardOfTheirLedger) {
  struct Case {
    const char* name;
    std::optional<std::string> game;
    bool rsgFailed;
    bool companionFailed;
    bool notice;
    bool review;
  };
  // A save-failure notice appears when the failing ledger belongs to the game in view, and it then
  // withholds that game's review card. A failure in the other ledger leaves the card showing, and
  // games of neither kind show neither.
  const Case cases[] = {
      {"no game", std::nullopt, true, true, false, false},
      {"sl2602 is not a companion game", "sl2602", false, true, false, false},
      {"rsg game that cannot save", "PowerOfThor", true, false, true, false},
      {"rsg game, companion failure elsewhere", "PowerOfThor", false, true, false, true},
      {"companion game that cannot save", "golden-seth", false, true, true, false},
      {"companion game that saves", "golden-seth", true, false, false, true},
  };
  for (const auto& c : cases) {
    auto f = facts(c.game);
    f.snapshot.phase = JixCycleVisualPhase::review;
    f.rsgSaveFailed = c.rsgFailed;
    f.companionSaveFailed = c.companionFailed;
    // Both counts are set nonzero, so the final assertions prove that review hides them rather
    // than that they were empty.
    f.currentIncompleteCount = 2;
    f.otherIncompleteCount = 1;
    const auto state = CompanionLivePageModel::state(f);
    EXPECT_EQ(state.showsSaveFailure, c.notice) << c.name;
    EXPECT_EQ(state.review.has_value(), c.review) << c.name;
    EXPECT_FALSE(state.incompleteTitle) << c.name;  // the review phase hides both counts
    EXPECT_FALSE(state.otherIncomplete) << c.name;
  }
}

TEST(CompanionLivePageModelTest, ReviewCardTextsFollowTheLatchAndTheReconnectHook) {
  auto f = facts("golden-seth");
  f.snapshot.phase = JixCycleVisualPhase::review;
  EXPECT_EQ(CompanionLivePageModel::state(f).review,
            (CompanionReviewCard{.title = "本輪待核對",
                                 .showsReconnect = false,
                                 .instructions = "先停自動轉，等本輪與免費局結束。",
                                 .explanation = "查看遊戲紀錄；等連線及本輪結束後再重連。"}));
  // A blocking previous game changes every card text, and canRefreshReader turns on the reconnect
  // control.
  f.previousReviewBlocksCurrent = true;
  f.canRefreshReader = true;
  EXPECT_EQ(CompanionLivePageModel::state(f).review,
            (CompanionReviewCard{.title = "前一遊戲紀錄待核對",
                                 .showsReconnect = true,
                                 .instructions = "目前逐局紀錄暫停，先停自動轉並等待本輪結束。",
                                 .explanation = "查看遊戲紀錄；重連後仍須核對。"}));
}

TEST(CompanionLivePageModelTest, CountsOfUnresolvedRoundsOutsideReview) {
  auto f = facts("golden-seth");
  // With both counts at zero, neither line appears.
  EXPECT_FALSE(CompanionLivePageModel::state(f).incompleteTitle);
  EXPECT_FALSE(CompanionLivePageModel::state(f).otherIncomplete);
  f.currentIncompleteCount = 2;
  f.otherIncompleteCount = 3;
  const auto state = CompanionLivePageModel::state(f);
  // Outside review, the current count of 2 forms the title, and the other games' count of 3 fills
  // the separate line.
  EXPECT_EQ(state.incompleteTitle, "2 筆紀錄待核對");
  EXPECT_EQ(state.otherIncomplete, "其他遊戲有 3 筆紀錄待核對；本遊戲可繼續記錄。");
}

TEST(CompanionLivePageModelTest, SymbolSectionShowsExactlyOneEntry) {
  struct Case {
    const char* name;
    bool known;
    bool conflict;
    std::optional<std::string> notice;
    bool enabled;
    CompanionSymbolSection section;
  };
  // The rows trace the precedence. No symbol title gives none. Otherwise a board conflict comes
  // first, then a settings notice, then the status when the rule is enabled, and setup when it is
  // not.
  const Case cases[] = {
      {"unknown game", false, true, "壞了", true, CompanionSymbolSection::none},
      {"conflict first", true, true, "壞了", true, CompanionSymbolSection::conflict},
      {"settings problem before the status", true, false, "壞了", true, CompanionSymbolSection::settingsError},
      {"enabled rule", true, false, std::nullopt, true, CompanionSymbolSection::status},
      {"no rule yet", true, false, std::nullopt, false, CompanionSymbolSection::setup},
  };
  for (const auto& c : cases) {
    auto f = facts("PowerOfThor");
    if (c.known) f.symbolTitle = "雷神之鎚";
    f.symbolBoardConflict = c.conflict;
    f.symbolSettingsNotice = c.notice;
    f.symbolRuleEnabled = c.enabled;
    f.symbolQuoteVisible = true;
    const auto state = CompanionLivePageModel::state(f);
    EXPECT_EQ(state.symbols, c.section) << c.name;
    // The feature quote follows the title and conflict, not just symbolQuoteVisible, which is set
    // in every row.
    EXPECT_EQ(state.showsFeatureQuote, c.known && !c.conflict) << c.name;
  }
  auto f = facts("PowerOfThor");
  f.symbolTitle = "雷神之鎚";
  f.symbolBoardConflict = true;
  EXPECT_EQ(CompanionLivePageModel::state(f).symbolConflictText, "盤面資料需重新核對，等遊戲連線後再試。");
  // Being able to refresh the reader switches the conflict text and shows the reconnect control.
  f.canRefreshReader = true;
  EXPECT_EQ(CompanionLivePageModel::state(f).symbolConflictText, "盤面資料需重新核對；重連後等待新盤面。");
  EXPECT_TRUE(CompanionLivePageModel::state(f).symbolShowsReconnect);
}

TEST(CompanionLivePageModelTest, PlanCardOnlyForTheMatchingGameWithTheRoomAsPlace) {
  auto f = facts("golden-seth");
  f.snapshot.room = "1024";
  // The card stays hidden until strategyMatches is set, and then the snapshot room serves as the
  // place.
  EXPECT_FALSE(CompanionLivePageModel::state(f).showsStrategyCard);
  f.strategyMatches = true;
  EXPECT_EQ(CompanionLivePageModel::state(f).strategyPlace, "1024");
}

}  // namespace
}  // namespace jix::slots
