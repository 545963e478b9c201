#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jix::radar {

// The slot game's observed state, as a machine switch checks it before, during and after it runs.
struct JixRoomSwitchContext {
  std::string member;  // the profile the switch belongs to
  std::string game;
  std::string version;
  std::string number;  // the machine number the game shows
  std::string state;   // the slot companion's reader state
  std::int64_t checkedAt = 0;
  bool freeActive = false;
  bool hasPending = false;
  std::optional<std::string> spinStatus;
  std::optional<bool> autoActive;

  friend bool operator==(const JixRoomSwitchContext&, const JixRoomSwitchContext&) = default;
};

}  // namespace jix::radar
