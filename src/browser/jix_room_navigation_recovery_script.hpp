#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The body of the asynchronous machine-switch call in an ATG slot game frame. It checks that the
// command, the page and the slot reader still belong together, installs the confirmed-room
// navigator only when the frame has none yet, and answers with the navigator's own result.
namespace jix::JixRoomNavigationRecoveryScript {

// The navigator module is small; anything larger is not the module this script was made for.
inline constexpr std::size_t kMaxReaderBytes = 50'000;

// The game version the navigator accepts for `game`, or nothing for a game it does not drive.
// The slot-symbol reinstall accepts the same games.
[[nodiscard]] std::optional<std::string_view> acceptedVersion(std::string_view game);

// Nothing when the nonce is not 48 lowercase hexadecimal digits, the owner not 1 to 80 lowercase
// letters and digits, the game and version not a pair of the game table, the module text over
// its limit or not UTF-8, or the ATG game origin not writable as a literal.
[[nodiscard]] std::optional<std::string> make(std::string_view nonce, std::string_view owner, std::string_view game,
                                              std::string_view version, std::string_view reader,
                                              std::string_view atgGameOrigin);

}  // namespace jix::JixRoomNavigationRecoveryScript
