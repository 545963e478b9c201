/*
 * Decides whether one reading of the slot game is recent and complete enough to switch on.
 */
#include "radar/store/jix_room_switch_context.hpp"

#include "radar/store/jix_room_switch_approval.hpp"

namespace jix::radar {

bool JixRoomSwitchContext::ready(std::int64_t now) const {
  if (member.empty() || state != "ready" || gameState() != JixRoomSwitchGameState::ready) return false;
  if (!ageWithin(now, checkedAt, kFreshForMs)) return false;
  return JixRoomSwitchApproval::canonicalNumber(number).has_value();
}

bool JixRoomSwitchContext::ageWithin(std::int64_t now, std::int64_t at, std::int64_t limit) {
  std::int64_t age = 0;
  // An overflowing difference, such as at = INT64_MIN, counts as not within. With kFreshForMs, an
  // age of 4,000 ms already fails.
  if (__builtin_sub_overflow(now, at, &age)) return false;
  return age >= 0 && age <= limit;
}

}  // namespace jix::radar
