#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jix::radar {

// Whether the slot game may switch machines now, judged from what its reader reports. The radar
// page asks it before the user confirms, and the switch asks it at every poll.
class JixRoomSwitchGameState {
 public:
  enum Value { ready, automatic, free, settling, unknown };

  constexpr JixRoomSwitchGameState(Value value) : value_(value) {}  // NOLINT(google-explicit-constructor)

  // The first state that applies: a free-game series, automatic spinning, a round in progress,
  // then the spin status. Only an idle game whose reader knows automatic spinning is off is ready;
  // a reader that does not know leaves the game unknown.
  [[nodiscard]] static JixRoomSwitchGameState evaluate(const std::optional<std::string>& spinStatus,
                                                       std::optional<bool> autoActive, bool freeActive,
                                                       bool hasPending);

  // The sentence that tells the user what the game waits for.
  [[nodiscard]] std::string_view hint() const;

  [[nodiscard]] constexpr Value value() const { return value_; }
  friend constexpr bool operator==(JixRoomSwitchGameState, JixRoomSwitchGameState) = default;

 private:
  Value value_;
};

}  // namespace jix::radar
