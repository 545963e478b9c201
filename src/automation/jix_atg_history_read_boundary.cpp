#include "automation/jix_atg_history_read_boundary.hpp"

#include <algorithm>

#include "automation/jix_pending_action.hpp"

namespace jix::automation {

namespace {

constexpr std::size_t kMaxFrameIdBytes = 80;
constexpr std::size_t kNonceDigits = 48;
constexpr std::size_t kMaxRoomDigits = 6;
constexpr std::size_t kSpinIdDigits = 24;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool JixAtgHistoryReadBoundary::isFrameId(std::string_view text) {
  return !text.empty() && text.size() <= kMaxFrameIdBytes &&
         std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || (c >= 'a' && c <= 'z'); });
}

bool JixAtgHistoryReadBoundary::isNonce(std::string_view text) {
  return pending_action_text::isLowerHex(text, kNonceDigits);
}

std::optional<JixAtgHistoryReadBoundary> JixAtgHistoryReadBoundary::make(std::string_view frameID,
                                                                         std::string_view nonce, std::string_view room,
                                                                         std::string_view spinID,
                                                                         std::uint64_t connectionEpoch) {
  const bool roomValid =
      !room.empty() && room.size() <= kMaxRoomDigits && std::all_of(room.begin(), room.end(), isDigit);
  if (!isFrameId(frameID) || !isNonce(nonce) || !roomValid ||
      (!spinID.empty() && !pending_action_text::isLowerHex(spinID, kSpinIdDigits))) {
    return std::nullopt;
  }
  return JixAtgHistoryReadBoundary{std::string(frameID), std::string(nonce), std::string(room), std::string(spinID),
                                   connectionEpoch};
}

bool JixAtgHistoryReadBoundary::matches(const JixAtgHistoryReadBoundary& other, bool connected, bool idle,
                                        bool autoplayStopped, bool freeInactive) const {
  return *this == other && connected && idle && autoplayStopped && freeInactive;
}

}  // namespace jix::automation
