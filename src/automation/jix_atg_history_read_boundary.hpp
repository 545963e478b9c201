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

  // Nothing when a field is malformed (the frame id and nonce in the reader protocol's forms);
  // any connection epoch is accepted.
  [[nodiscard]] static std::optional<JixAtgHistoryReadBoundary> make(std::string_view frameID, std::string_view nonce,
                                                                     std::string_view room, std::string_view spinID,
                                                                     std::uint64_t connectionEpoch);

  [[nodiscard]] bool matches(const JixAtgHistoryReadBoundary& other, bool connected, bool idle, bool autoplayStopped,
                             bool freeInactive) const;

  friend bool operator==(const JixAtgHistoryReadBoundary&, const JixAtgHistoryReadBoundary&) = default;
};

}  // namespace jix::automation
