#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jix::radar {

// The user's approval of one machine switch: it pins the switch to one game, game version, room
// number and radar page revision.
struct JixRoomSwitchApproval {
  std::string id;  // 32 lowercase hexadecimal digits, new for every approval
  std::string game;
  std::string version;
  std::string number;    // the machine number as the radar shows it
  std::string revision;  // the radar page the approval was given on
  std::int64_t approvedAt = 0;

  // The id, a supported game with its version, a room number and a page revision, each in its
  // form. The age is the switch's matter.
  [[nodiscard]] bool valid() const;

  // The room number rule of the whole radar (named apart from the `number` field): one to six
  // ASCII digits of value 1 to 999,999 (platform::web::reader::roomNumber), answered without
  // leading zeros ("000042" → "42"). Two numbers name the same room when their answers are
  // equal.
  [[nodiscard]] static std::optional<std::string> canonicalNumber(std::string_view text);

  friend bool operator==(const JixRoomSwitchApproval&, const JixRoomSwitchApproval&) = default;
};

}  // namespace jix::radar
