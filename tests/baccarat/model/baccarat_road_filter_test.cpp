/*
 * Checks that every filter's raw name decodes back to the same filter, that "all" comes first,
 * that a differently cased name and the empty string decode to nothing, and one title and one rule
 * text.
 */
#include "baccarat/model/baccarat_road_filter.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(BaccaratRoadFilter, RawValuesRoundTripAndUnknownNamesGiveNothing) {
  const auto cases = platform::allCases<BaccaratRoadFilter>();
  for (const auto filter : cases) {
    EXPECT_EQ(platform::fromRawValue<BaccaratRoadFilter>(platform::rawValue(filter)), filter);
  }
  EXPECT_EQ(platform::rawValue(cases.front()), "all");
  EXPECT_EQ(platform::rawValue(BaccaratRoadFilter::singleJump), "singleJump");
  // Decoding is case-sensitive: "Dragon" is refused.
  EXPECT_FALSE(platform::fromRawValue<BaccaratRoadFilter>("Dragon"));
  EXPECT_FALSE(platform::fromRawValue<BaccaratRoadFilter>(""));
  EXPECT_EQ(title(BaccaratRoadFilter::playerHeavy), "閒多");
  EXPECT_EQ(rule(BaccaratRoadFilter::dragon), "連續至少 3 局同方，觀察延續。");
}

}  // namespace
}  // namespace jix::baccarat
