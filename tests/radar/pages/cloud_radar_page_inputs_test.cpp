/*
 * Checks that CloudRadarSwitchReading copies each value a switch store publishes and hands back
 * that store's own change signal. PublishingSwitchStore offers the same accessors with fixed
 * answers, so read can be exercised without a real switch store.
 */
#include "radar/pages/cloud_radar_page_inputs.hpp"

#include <gtest/gtest.h>

namespace jix::radar {
namespace {

// A switch store that already publishes its approval, its texts and a change signal.
struct PublishingSwitchStore {
  [[nodiscard]] JixRoomSwitchStore::Phase phase() const { return JixRoomSwitchStore::Phase::preparing; }
  [[nodiscard]] bool busy() const { return true; }
  [[nodiscard]] std::string headline() const { return "正在尋找機台 #42"; }
  [[nodiscard]] std::string detail() const { return "正在確認機台。"; }
  [[nodiscard]] const std::optional<JixRoomSwitchApproval>& approval() const { return approval_; }
  platform::Signal<> changed;
  std::optional<JixRoomSwitchApproval> approval_;
};

TEST(CloudRadarSwitchReading, ReadsWhatTheSwitchStorePublishes) {
  PublishingSwitchStore publishing;
  JixRoomSwitchApproval approval;
  approval.game = "golden-seth";
  approval.number = "42";
  publishing.approval_ = approval;
  const auto reading = CloudRadarSwitchReading::read(publishing);
  EXPECT_EQ(reading.phase, JixRoomSwitchStore::Phase::preparing);
  EXPECT_TRUE(reading.busy);
  EXPECT_EQ(reading.headline, "正在尋找機台 #42");
  EXPECT_EQ(reading.detail, "正在確認機台。");
  ASSERT_TRUE(reading.approval);
  EXPECT_EQ(reading.approval->game, "golden-seth");
  EXPECT_EQ(reading.approval->number, "42");
  // changes must return the address of the store's own signal rather than a copy, so that
  // subscribers hear what the store emits.
  EXPECT_EQ(CloudRadarSwitchReading::changes(publishing), &publishing.changed);
}

}  // namespace
}  // namespace jix::radar
