#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "radar/store/jix_room_switch_game_state.hpp"

namespace jix::radar {

// The slot game's observed state, as a machine switch checks it before, during and after it runs.
struct JixRoomSwitchContext {
  // A reading counts as fresh for this long.
  static constexpr std::int64_t kFreshForMs = 3'999;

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

  [[nodiscard]] JixRoomSwitchGameState gameState() const {
    return JixRoomSwitchGameState::evaluate(spinStatus, autoActive, freeActive, hasPending);
  }

  // The game may be switched on the strength of this reading at `now`: a profile, a ready reader
  // and game, a reading no older than kFreshForMs (and not from the future), and a machine number.
  [[nodiscard]] bool ready(std::int64_t now) const;

  // 0 ≤ now − at ≤ limit, without the subtraction wrapping for a time a page made up.
  [[nodiscard]] static bool ageWithin(std::int64_t now, std::int64_t at, std::int64_t limit);

  friend bool operator==(const JixRoomSwitchContext&, const JixRoomSwitchContext&) = default;
};

}  // namespace jix::radar
