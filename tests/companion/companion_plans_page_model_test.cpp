/*
 * Tests CompanionPlansPageModel::state, which takes the game in use, the detected game, a
 * status-card flag and the selected plan. From these it builds the plans page. For "sl2602" that
 * page is a legacy picker with no status card. For "golden-seth" the prompt and plan line depend
 * on which game is detected and whether a status card runs.
 */
#include "companion/companion_plans_page_model.hpp"

#include <gtest/gtest.h>

namespace jix::slots {
namespace {

TEST(CompanionPlansPageModelTest, TheOlderSlotGameKeepsOnlyItsPicker) {
  // The status-card argument is true here, yet the legacy state still hides the card; observe30
  // sits at index 3 of the five titles.
  const auto state = CompanionPlansPageModel::state("sl2602", "sl2602", true, CompanionPlan::observe30);
  EXPECT_TRUE(state.legacy);
  EXPECT_FALSE(state.showsStatusCard);
  EXPECT_EQ(state.planTitles,
            (std::vector<std::string>{"自動紀錄", "固定注額提醒", "連續零派彩提醒", "30 局觀察", "100 倍派彩提醒"}));
  EXPECT_EQ(state.selectedPlan, 3);
}

TEST(CompanionPlansPageModelTest, PlanLineNamesTheGameInViewOrInvites) {
  struct Case {
    const char* name;
    std::optional<std::string> detected;
    bool statusCard;
    std::optional<std::string> prompt;
    std::string line;
  };
  // A running status card clears both prompt and line. A matching game without a card gets a
  // prompt naming it and an empty line. Any other or no detected game gets the generic line and no
  // prompt.
  const Case cases[] = {
      {"running plan", "golden-seth", true, std::nullopt, ""},
      {"strategy game", "golden-seth", false, "目前是戰神賽特 2，選擇這款遊戲的打法。", ""},
      {"other game", "sl2602", false, std::nullopt, "選一套打法，自動跟進度。"},
      {"no game", std::nullopt, false, std::nullopt, "選一套打法，自動跟進度。"},
  };
  for (const auto& c : cases) {
    const auto state = CompanionPlansPageModel::state("golden-seth", c.detected, c.statusCard, CompanionPlan::record);
    EXPECT_FALSE(state.legacy) << c.name;
    EXPECT_EQ(state.showsStatusCard, c.statusCard) << c.name;
    EXPECT_EQ(state.prompt, c.prompt) << c.name;
    EXPECT_EQ(state.planLine, c.line) << c.name;
  }
}

}  // namespace
}  // namespace jix::slots
