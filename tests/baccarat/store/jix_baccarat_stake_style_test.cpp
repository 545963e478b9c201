/*
 * Checks the three stake styles: fixed comes first and ladder last, each raw value round-trips
 * through fromRawValue, and the enumerator name percent is not accepted as a raw value.
 */
#include "baccarat/store/jix_baccarat_stake_style.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(JixBaccaratStakeStyle, RoundTripsEveryCaseThroughItsTitle) {
  const auto cases = platform::allCases<JixBaccaratStakeStyle>();
  ASSERT_EQ(cases.size(), 3U);
  EXPECT_EQ(cases[0], JixBaccaratStakeStyle::fixed);
  EXPECT_EQ(cases[2], JixBaccaratStakeStyle::ladder);
  for (const JixBaccaratStakeStyle style : cases) {
    EXPECT_EQ(platform::fromRawValue<JixBaccaratStakeStyle>(platform::rawValue(style)), style);
  }
  EXPECT_EQ(platform::rawValue(JixBaccaratStakeStyle::percent), "本金比例");
  EXPECT_FALSE(platform::fromRawValue<JixBaccaratStakeStyle>("percent"));
}

}  // namespace
}  // namespace jix::baccarat
