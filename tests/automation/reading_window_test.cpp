/*
 * Checks on a table of cases that reading_window::fresh accepts a reading only when it is not
 * later than now and at most 2,999 older, with no overflow at the int64 extremes, e.g. 7,001 at
 * 10,000 is fresh and 7,000 is not.
 */
#include "automation/reading_window.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace jix::automation {
namespace {

TEST(ReadingWindowTest, AReadingIsFreshOnlyInsideItsWindowAndNeverOverflows) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t at;
    std::int64_t now;
    bool fresh;
  };
  for (const auto& c :
       {Case{10'000, 10'000, true}, Case{7'001, 10'000, true}, Case{7'000, 10'000, false}, Case{10'001, 10'000, false},
        Case{0, 2'999, false}, Case{1, 3'000, true}, Case{kMin, 10'000, false}, Case{1, kMax, false},
        Case{kMax, kMax, true}, Case{kMax - 2'999, kMax, true}, Case{kMax - 3'000, kMax, false}}) {
    EXPECT_EQ(reading_window::fresh(c.at, c.now), c.fresh) << c.at << " at " << c.now;
  }
  // within can run at compile time: a window of 2 admits a gap of 1 but not a gap of 2.
  static_assert(reading_window::within(9'999, 10'000, 2) && !reading_window::within(9'998, 10'000, 2));
}

}  // namespace
}  // namespace jix::automation
