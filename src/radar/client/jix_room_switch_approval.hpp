#pragma once

#include <cstdint>
#include <string>

namespace jix::radar {

// Stands in for the user's approval of one machine switch until the cloud radar client lands: its
// fields only. Validity and the room number rule come with the client.
struct JixRoomSwitchApproval {
  std::string id;
  std::string game;
  std::string version;
  std::string number;    // the machine number as the radar shows it
  std::string revision;  // the radar page the approval was given on
  std::int64_t approvedAt = 0;

  friend bool operator==(const JixRoomSwitchApproval&, const JixRoomSwitchApproval&) = default;
};

}  // namespace jix::radar
