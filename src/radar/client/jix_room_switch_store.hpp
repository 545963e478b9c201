#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "radar/client/jix_room_switch_context.hpp"

namespace jix::radar {

// Stands in for the slot-machine switch state machine until the cloud radar client lands: the
// operations the browser session calls, each recording the call.
class JixRoomSwitchStore {
 public:
  enum class Phase { idle, synchronizing, preparing, sent, verifying, completed, failed, uncertain };

  struct StandIn {
    std::vector<std::string> calls;
    Phase phase = Phase::idle;
    std::vector<JixRoomSwitchContext> observed;
  };

  StandIn standIn;

  JixRoomSwitchStore() = default;

  [[nodiscard]] Phase phase() const { return standIn.phase; }
  [[nodiscard]] bool busy() const {
    return standIn.phase == Phase::synchronizing || standIn.phase == Phase::preparing || standIn.phase == Phase::sent ||
           standIn.phase == Phase::verifying;
  }
  // The game takes no input while a switch is under way.
  [[nodiscard]] bool blocksGameInput() const { return busy(); }
  void observe(const JixRoomSwitchContext& context, std::int64_t now) {
    standIn.calls.push_back("observe|" + std::to_string(now));
    standIn.observed.push_back(context);
  }
  void reset() {
    standIn.calls.push_back("reset");
    standIn.phase = Phase::idle;
  }
};

}  // namespace jix::radar
