#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The script that reinstalls only the slot-symbol reader inside a running ATG slot game. It runs
// in the game frame, checks that the page is still that game and that the slot reader owning the
// frame was installed with this nonce and frame id, and only then replaces the symbol reader.
namespace jix::JixSymbolRefreshScript {

// The catalogue and the module are placed into the script whole; the limits keep the evaluated
// text small and match what the shipped files must stay under.
inline constexpr std::size_t kMaxCatalogBytes = 32'000;
inline constexpr std::size_t kMaxReaderBytes = 50'000;
inline constexpr std::size_t kMaxProfiles = 8;

// Nothing when the nonce is not 48 lowercase hexadecimal digits, the owner not 1 to 80 lowercase
// letters and digits, the game not one of the two ATG games; when the catalogue exceeds its bytes,
// is not a JSON array of 1 to 8 objects or has no entry whose string `game` equals `game`; when the
// module exceeds its bytes or is not UTF-8; or when the ATG game origin is not writable as a
// literal. The result evaluates to {state:'installed',frameID}, {state:'wrong-game'},
// {state:'wrong-owner'} or {state:'failed'}.
[[nodiscard]] std::optional<std::string> make(std::string_view nonce, std::string_view owner, std::string_view game,
                                              std::string_view catalog, std::string_view reader,
                                              std::string_view atgGameOrigin);

}  // namespace jix::JixSymbolRefreshScript
