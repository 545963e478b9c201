/*
 * Tests JixRadarRouting's routing functions. From a detected game id and whether Seth is being
 * browsed, they choose the radar destination, the dock room destination and the cloud game to open
 * for a radar entry, against fixed RSG and cloud game sets. A final test checks when the dock
 * should be aligned.
 */
#include "radar/store/jix_radar_routing.hpp"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace jix {
namespace {

const JixRadarRouting::GameSet kRsgGames{"PowerOfThor", "PowerOfThor2", "GodsofWarThorVSSeth"};
const JixRadarRouting::GameSet kCloudGames{"egyptian-mythology", "golden-seth"};

struct RoutingRow {
  const char* name;
  std::optional<std::string> game;
  bool browseSeth;
  JixRadarDestination destination;
  JixDockRoomDestination dock;
  std::optional<std::string> cloudEntry;

  // PrintTo prints only the row name, so a failing parameter is reported by its name.
  friend void PrintTo(const RoutingRow& row, std::ostream* out) { *out << row.name; }
};

class JixRadarRoutingTable : public testing::TestWithParam<RoutingRow> {};

TEST_P(JixRadarRoutingTable, RoutesTheDetectedGame) {
  const RoutingRow& row = GetParam();
  EXPECT_EQ(JixRadarRouting::destination(row.game, row.browseSeth, kRsgGames), row.destination);
  EXPECT_EQ(JixRadarRouting::dockDestination(row.game, kCloudGames, kRsgGames), row.dock);
  EXPECT_EQ(JixRadarRouting::cloudGameForRadarEntry(row.game, row.browseSeth, kCloudGames), row.cloudEntry);
}

using D = JixRadarDestination;
using Dock = JixDockRoomDestination;

// The rows show that baccarat ids route to baccarat only in their exact letter case and only when
// Seth is not being browsed. Browsing Seth always sends the radar to cloud and drops the cloud
// entry. Unknown, lower-case and empty ids leave the dock unsupported, while no id at all leaves
// it waiting.
INSTANTIATE_TEST_SUITE_P(
    Games, JixRadarRoutingTable,
    testing::Values(
        RoutingRow{"NoGame", std::nullopt, false, D::cloud, Dock::waiting, std::nullopt},
        RoutingRow{"T9Baccarat", "T9-Baccarat", false, D::baccarat, Dock::unsupported, std::nullopt},
        RoutingRow{"MtBaccarat", "MT-Baccarat", false, D::baccarat, Dock::unsupported, std::nullopt},
        RoutingRow{"BaccaratWhileBrowsingSeth", "DG-Baccarat", true, D::cloud, Dock::unsupported, std::nullopt},
        RoutingRow{"RsgGame", "PowerOfThor2", false, D::rsg, Dock::rsg, std::nullopt},
        RoutingRow{"RsgGameWhileBrowsingSeth", "GodsofWarThorVSSeth", true, D::cloud, Dock::rsg, std::nullopt},
        RoutingRow{"CloudGame", "golden-seth", false, D::cloud, Dock::cloud, "golden-seth"},
        RoutingRow{"CloudGameWhileBrowsingSeth", "golden-seth", true, D::cloud, Dock::cloud, std::nullopt},
        RoutingRow{"OtherId", "SomethingElse", false, D::cloud, Dock::unsupported, std::nullopt},
        RoutingRow{"OtherLetterCase", "t9-baccarat", false, D::cloud, Dock::unsupported, std::nullopt},
        RoutingRow{"EmptyId", "", false, D::cloud, Dock::unsupported, std::nullopt}),
    [](const testing::TestParamInfo<RoutingRow>& info) { return std::string(info.param.name); });

TEST(JixRadarRouting, AlignsTheDockOnlyOnTheCloudRoomTabOfTheActiveExpandedDock) {
  // Only (true, true, page 1, cloud) aligns the dock. Changing any one argument, including a page
  // of 0, 2, 3 or -1, gives false.
  EXPECT_TRUE(JixRadarRouting::shouldAlignDock(true, true, 1, Dock::cloud));
  for (const Dock other : {Dock::rsg, Dock::waiting, Dock::unsupported}) {
    EXPECT_FALSE(JixRadarRouting::shouldAlignDock(true, true, 1, other));
  }
  for (const int page : {0, 2, 3, -1}) EXPECT_FALSE(JixRadarRouting::shouldAlignDock(true, true, page, Dock::cloud));
  EXPECT_FALSE(JixRadarRouting::shouldAlignDock(false, true, 1, Dock::cloud));
  EXPECT_FALSE(JixRadarRouting::shouldAlignDock(true, false, 1, Dock::cloud));
}

}  // namespace
}  // namespace jix
