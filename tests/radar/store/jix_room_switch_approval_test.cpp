/*
 * Tests JixRoomSwitchApproval: turning a machine number into its canonical form, and checking that
 * each field of an approval has its required form.
 */
#include "radar/store/jix_room_switch_approval.hpp"

#include <gtest/gtest.h>

namespace jix::radar {
namespace {

TEST(JixRoomSwitchApprovalNumber, CanonicalFormOrNothing) {
  struct Row {
    const char* text;
    std::optional<std::string> answer;
  };
  // Canonical numbers are one to six ASCII digits with leading zeros dropped, such as "000042" to
  // "42". An all-zero value, seven digits, a sign, a space, the empty string and a non-ASCII byte
  // sequence all give nullopt.
  for (const auto& row :
       {Row{"000042", "42"}, Row{"007", "7"}, Row{"1", "1"}, Row{"999999", "999999"}, Row{"0", std::nullopt},
        Row{"000000", std::nullopt}, Row{"1234567", std::nullopt}, Row{"+1", std::nullopt}, Row{" 1", std::nullopt},
        Row{"-1", std::nullopt}, Row{"", std::nullopt}, Row{"\xEF\xBC\x91\xEF\xBC\x92", std::nullopt}}) {
    EXPECT_EQ(JixRoomSwitchApproval::canonicalNumber(row.text), row.answer) << row.text;
  }
}

TEST(JixRoomSwitchApprovalValidity, EachFieldInItsForm) {
  // The fields are id (32 lower-case hex), game, version, number "0042", revision (64 lower-case
  // hex) and 0. Each bad copy below changes just one field to show that it alone makes the
  // approval invalid.
  const JixRoomSwitchApproval good{
      std::string(32, 'f'), "egyptian-mythology", "v3.4.31_3", "0042", std::string(64, '0'), 0};
  EXPECT_TRUE(good.valid());
  auto bad = good;
  bad.revision = std::string(63, '0');
  EXPECT_FALSE(bad.valid());
  bad = good;
  bad.revision = std::string(64, 'A');
  EXPECT_FALSE(bad.valid());
  bad = good;
  // golden-seth is refused with this version string, so game and version are checked together.
  bad.game = "golden-seth";
  EXPECT_FALSE(bad.valid());
  bad = good;
  bad.id = std::string(32, 'F');
  EXPECT_FALSE(bad.valid());
  bad = good;
  bad.number = "0";
  EXPECT_FALSE(bad.valid());
}

}  // namespace
}  // namespace jix::radar
