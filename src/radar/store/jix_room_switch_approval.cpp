/*
 * Checks that a switch approval is well formed, and reduces machine numbers to one canonical
 * spelling so a number the user picked and one the game reports can be compared.
 */
#include "radar/store/jix_room_switch_approval.hpp"

#include "platform/text.hpp"
#include "platform/web/reader_protocol.hpp"
#include "radar/store/cloud_radar_page.hpp"
#include "slots/store/room_figures.hpp"

namespace jix::radar {

bool JixRoomSwitchApproval::valid() const {
  static const platform::text::Pattern idPattern("[a-f0-9]{32}");
  if (!idPattern.matches(id)) return false;
  const auto supported = CloudRadarFormat::supportedVersion(game);
  if (!supported || version != *supported) return false;
  if (!canonicalNumber(number)) return false;
  return CloudRadarFormat::isRevision(revision);
}

std::optional<std::string> JixRoomSwitchApproval::canonicalNumber(std::string_view text) {
  if (!slots::isRoomNumber(text)) return std::nullopt;
  const auto value = roomNumberValue(text);
  // Zero is refused even when every digit passes: "000" gives value 0 and no answer. formatInt
  // then drops leading zeros.
  if (!value || *value < 1 || *value > platform::web::reader::roomNumber::kMaxValue) return std::nullopt;
  return platform::text::formatInt(*value);
}

}  // namespace jix::radar
