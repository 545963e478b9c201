/*
 * Checks the seven plan strategies: each raw value round-trips through fromRawValue and each note
 * is non-empty. The displayed title equals the raw value, except for the banker and player
 * strategies, which carry a title of their own.
 */
#include "baccarat/store/jix_baccarat_plan_strategy.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(JixBaccaratPlanStrategy, TitleEqualsTheRawValueExceptForTheFlatStrategies) {
  const auto cases = platform::allCases<JixBaccaratPlanStrategy>();
  ASSERT_EQ(cases.size(), 7U);
  for (const JixBaccaratPlanStrategy strategy : cases) {
    EXPECT_EQ(platform::fromRawValue<JixBaccaratPlanStrategy>(platform::rawValue(strategy)), strategy);
    EXPECT_FALSE(note(strategy).empty());
    if (strategy == JixBaccaratPlanStrategy::banker || strategy == JixBaccaratPlanStrategy::player) {
      EXPECT_NE(title(strategy), platform::rawValue(strategy));
    } else {
      EXPECT_EQ(title(strategy), platform::rawValue(strategy));
    }
  }
  // Pins sample strings, so a change to the banker raw value or title, or to the double_ raw value
  // or note, is caught.
  EXPECT_EQ(platform::rawValue(JixBaccaratPlanStrategy::banker), "平注莊家");
  EXPECT_EQ(title(JixBaccaratPlanStrategy::banker), "固定莊家方向");
  EXPECT_EQ(platform::rawValue(JixBaccaratPlanStrategy::double_), "雙跳");
  EXPECT_EQ(note(JixBaccaratPlanStrategy::double_), "至少兩組成對交替後，觀察下一對。");
}

}  // namespace
}  // namespace jix::baccarat
