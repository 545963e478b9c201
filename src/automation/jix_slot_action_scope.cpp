/*
 * Accepts the room and mode forms of the five named slot games and refuses every other game.
 */
#include "automation/jix_slot_action_scope.hpp"

#include <algorithm>

namespace jix::automation {

namespace {

constexpr std::size_t kMaxRoomDigits = 6;

// A room is one to six ASCII digits, with no sign or space.
bool roomNumber(std::string_view room) {
  return !room.empty() && room.size() <= kMaxRoomDigits &&
         std::all_of(room.begin(), room.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool JixSlotActionScope::valid(std::string_view game, const std::optional<std::string>& room,
                               const std::optional<std::string>& mode) {
  if (game == "egyptian-mythology" || game == "golden-seth") {
    return room && roomNumber(*room) && !mode;
  }
  if (game == "PowerOfThor" || game == "PowerOfThor2") {
    return !room && !mode;
  }
  if (game == "GodsofWarThorVSSeth") {
    return !room && mode && (*mode == "thor" || *mode == "seth");
  }
  return false;
}

}  // namespace jix::automation
