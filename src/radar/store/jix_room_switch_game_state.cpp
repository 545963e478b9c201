/*
 * Turns the reader's flags into one switch state, and maps each state to the sentence shown to the
 * user.
 */
#include "radar/store/jix_room_switch_game_state.hpp"

namespace jix::radar {

JixRoomSwitchGameState JixRoomSwitchGameState::evaluate(const std::optional<std::string>& spinStatus,
                                                        std::optional<bool> autoActive, bool freeActive,
                                                        bool hasPending) {
  if (freeActive) return free;
  if (autoActive == true) return automatic;
  if (hasPending) return settling;
  if (!spinStatus) return unknown;
  // The game's own spelling of its spin status.
  if (*spinStatus == "spining") return settling;
  // An idle status with autoActive unknown (nullopt) falls through to unknown, not ready.
  if (*spinStatus == "idle" && autoActive == false) return ready;
  return unknown;
}

std::string_view JixRoomSwitchGameState::hint() const {
  switch (value_) {
    case ready: return "遊戲已準備好。";
    case automatic: return "請先停止自動轉，再等這輪結束。";
    case free: return "請等免費局結束後再換機。";
    case settling: return "請等這輪結算完成後再換機。";
    case unknown: break;
  }
  // Unknown, and any value outside the enum, gets this default sentence.
  return "請回到遊戲，等待 JIX 同步遊戲狀態。";
}

}  // namespace jix::radar
