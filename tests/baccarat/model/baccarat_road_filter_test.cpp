#include "baccarat/model/baccarat_road_filter.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(BaccaratRoadFilter, RawValuesRoundTripAndUnknownNamesGiveNothing) {
  const auto cases = allCases<BaccaratRoadFilter>();
  for (const auto filter : cases) {
    EXPECT_EQ(fromRawValue<BaccaratRoadFilter>(rawValue(filter)), filter);
  }
  EXPECT_EQ(rawValue(cases.front()), "all");
  EXPECT_EQ(rawValue(BaccaratRoadFilter::singleJump), "singleJump");
  EXPECT_FALSE(fromRawValue<BaccaratRoadFilter>("Dragon"));
  EXPECT_FALSE(fromRawValue<BaccaratRoadFilter>(""));
  EXPECT_EQ(title(BaccaratRoadFilter::playerHeavy), "閒多");
  EXPECT_EQ(rule(BaccaratRoadFilter::dragon), "連續至少 3 局同方，觀察延續。");
}

}  // namespace
}  // namespace jix::baccarat
