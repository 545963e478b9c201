/*
 * Table tests for JixDockSizing, covering three things. The first is whether the dock goes beside
 * the content, which needs it expanded and either at least 900 wide or a landscape phone. The
 * second is how wide the side dock is. The third is the content height for each device, game, page
 * and dock placement. Zero, negative, infinite and NaN measurements fall back to floors: 404 for a
 * desktop side width and 70 for a height.
 */
#include "browser/jix_dock_sizing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace jix {
namespace {

// These stand in for window measurements that are not known.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Height is fixed at 600 in every row, so only width and the flags decide. A NaN width counts as
// not wide, and a portrait phone never docks beside, even at 2000.
TEST(JixDockSizing, SideDockOnlyWhenExpandedAndWideOrALandscapePhone) {
  struct Row {
    const char* name;
    bool expanded, isPhone, phoneLandscape;
    double width;
    bool expected;
  };
  const Row rows[] = {
      {"exactly 900 wide", true, false, false, 900, true},
      {"just under 900", true, false, false, 899.9, false},
      {"collapsed is never beside", false, false, false, 2000, false},
      {"landscape phone", true, true, true, 400, true},
      {"portrait phone however wide", true, true, false, 2000, false},
      {"collapsed landscape phone", false, true, true, 400, false},
      {"unknown width", true, false, false, kNaN, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(JixDockSizing::useSideDock(row.expanded, row.isPhone, row.phoneLandscape, {row.width, 600}), row.expected)
        << row.name;
  }
}

// Desktop widths rise from 404 at 1000 to 420 at 1400 and 460 at 2000. A width of 0 or NaN gives
// the 404 floor. Phone widths rise from 210 at 400 to 280 at 1000.
TEST(JixDockSizing, SideWidthStaysWithinItsBounds) {
  struct Row {
    bool isPhone;
    double available, expected;
  };
  const Row rows[] = {
      {false, 1000, 404}, {false, 1400, 420}, {false, 2000, 460}, {false, 0, 404},
      {false, kNaN, 404}, {true, 400, 210},   {true, 600, 228},   {true, 1000, 280},
  };
  for (const auto& row : rows) {
    EXPECT_DOUBLE_EQ(JixDockSizing::sideWidth(row.isPhone, row.available), row.expected)
        << (row.isPhone ? "phone " : "desktop ") << row.available;
  }
}

// A phone with baccarat on page 4 gets 336 at height 800 but is capped at 360 at height 1000. The
// short rows (200 beside on a phone, 300 on a desktop) drop to the floor of 70.
TEST(JixDockSizing, ContentHeightFollowsDeviceGameAndPage) {
  struct Row {
    const char* name;
    double h;
    bool isPhone, baccarat;
    int page;
    bool side;
    double expected;
  };
  const Row rows[] = {
      {"zero height", 0, false, false, 1, false, 70},
      {"negative height", -10, true, true, 4, false, 70},
      {"infinite height", kInfinity, false, true, 1, true, 70},
      {"unknown height", kNaN, true, false, 1, true, 70},
      {"phone beside", 500, true, false, 1, true, 260},
      {"phone beside, short", 200, true, false, 1, true, 70},
      {"phone slots", 600, true, false, 4, false, 126},
      {"phone baccarat page 4", 800, true, true, 4, false, 336},
      {"phone baccarat page 4 capped", 1000, true, true, 4, false, 360},
      {"phone baccarat page 3", 700, true, true, 3, false, 266},
      {"phone baccarat other page", 1000, true, true, 1, false, 160},
      {"desktop beside", 900, false, true, 1, true, 768},
      {"desktop baccarat", 1000, false, true, 3, false, 240},
      {"desktop page 3", 1000, false, false, 3, false, 180},
      {"desktop page 1", 1000, false, false, 1, false, 240},
      {"desktop other page", 1000, false, false, 2, false, 230},
      {"desktop short", 300, false, false, 2, false, 70},
      {"desktop uncapped", 500, false, false, 2, false, 120},
  };
  for (const auto& row : rows) {
    EXPECT_DOUBLE_EQ(JixDockSizing::contentHeight(row.h, row.isPhone, row.baccarat, row.page, row.side), row.expected)
        << row.name;
  }
}

}  // namespace
}  // namespace jix
