/*
 * Checks that a new budget draft starts from the panel's defaults, with amounts kept as text and
 * capital empty, and that a draft built with designated initializers keeps the defaults for every
 * field it does not name.
 */
#include "baccarat/store/jix_baccarat_budget_draft.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(JixBaccaratBudgetDraft, StartsFromThePanelDefaults) {
  const JixBaccaratBudgetDraft draft;
  EXPECT_EQ(draft.platform, JixBaccaratPlatform::t9);
  EXPECT_EQ(draft.strategy, JixBaccaratPlanStrategy::patterns);
  EXPECT_EQ(draft.sizing, JixBaccaratStakeStyle::fixed);
  EXPECT_EQ(draft.target, "1000");
  EXPECT_EQ(draft.loss, "500");
  EXPECT_EQ(draft.unit, "100");
  EXPECT_EQ(draft.percent, "1");
  EXPECT_EQ(draft.capital, "");
  EXPECT_EQ(draft.ladder, "1,2,3,4");
  EXPECT_EQ(draft.ladderRule, JixBaccaratLadderRule::winUpLossReset);

  // Designated initializers must follow declaration order, so platform has to come before capital.
  const JixBaccaratBudgetDraft edited{.platform = JixBaccaratPlatform::mt, .capital = "2000"};
  EXPECT_EQ(edited.target, "1000");
  EXPECT_NE(edited, draft);
}

}  // namespace
}  // namespace jix::baccarat
