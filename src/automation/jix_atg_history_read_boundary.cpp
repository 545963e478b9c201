/*
 * Validates each field before building a boundary, so a boundary from make holds well-formed text.
 * matches then requires field-for-field equality plus four live page conditions.
 */
#include "automation/jix_atg_history_read_boundary.hpp"

#include <algorithm>

#include "automation/jix_pending_action.hpp"
#include "platform/text.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix::automation {

namespace {

constexpr std::size_t kMaxRoomDigits = 6;
constexpr std::size_t kSpinIdDigits = 24;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<JixAtgHistoryReadBoundary> JixAtgHistoryReadBoundary::make(std::string_view frameID,
                                                                         std::string_view nonce, std::string_view room,
                                                                         std::string_view spinID,
                                                                         std::uint64_t connectionEpoch) {
  // A room is 1 to 6 decimal digits: "0" and "000123" pass, while "" and "1234567" fail.
  const bool roomValid =
      !room.empty() && room.size() <= kMaxRoomDigits && std::all_of(room.begin(), room.end(), isDigit);
  namespace reader = platform::web::reader;
  if (!reader::isAlphanumericFrameID(frameID) || !reader::isNonce(nonce) || !roomValid ||
      (!spinID.empty() && !platform::text::isLowerHex(spinID, kSpinIdDigits))) {
    return std::nullopt;
  }
  return JixAtgHistoryReadBoundary{std::string(frameID), std::string(nonce), std::string(room), std::string(spinID),
                                   connectionEpoch};
}

bool JixAtgHistoryReadBoundary::matches(const JixAtgHistoryReadBoundary& other, bool connected, bool idle,
                                        bool autoplayStopped, bool freeInactive) const {
  // Equality includes the connection epoch, so after a reconnect the earlier read's boundary no
  // longer matches, even when every text field is the same.
  return *this == other && connected && idle && autoplayStopped && freeInactive;
}

}  // namespace jix::automation
