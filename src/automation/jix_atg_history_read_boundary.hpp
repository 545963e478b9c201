#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jix::automation {

// The page state a history read belongs to. A read's answer counts only when the page is still
// in exactly this state, connected, idle, with autoplay stopped and no free games running.
struct JixAtgHistoryReadBoundary {
  std::string frameID;
  std::string nonce;
  std::string room;
  std::string spinID;  // may be empty
  std::uint64_t connectionEpoch = 0;

  // Nothing when a field is malformed; any connection epoch is accepted.
  [[nodiscard]] static std::optional<JixAtgHistoryReadBoundary> make(std::string_view frameID, std::string_view nonce,
                                                                     std::string_view room, std::string_view spinID,
                                                                     std::uint64_t connectionEpoch);

  [[nodiscard]] bool matches(const JixAtgHistoryReadBoundary& other, bool connected, bool idle, bool autoplayStopped,
                             bool freeInactive) const;

  // 1 to 80 characters of [a-z0-9].
  [[nodiscard]] static bool isFrameId(std::string_view text);
  // 48 lowercase hexadecimal digits.
  [[nodiscard]] static bool isNonce(std::string_view text);

  friend bool operator==(const JixAtgHistoryReadBoundary&, const JixAtgHistoryReadBoundary&) = default;
};

}  // namespace jix::automation
