#pragma once

#include <cstddef>
#include <string_view>

#include "platform/text.hpp"

namespace jix::platform {

// A profile key names the profile's folder ("members/<key>") in every store, so it is held to one
// form before any path is made from it: exactly 24 lowercase hexadecimal digits.
inline constexpr std::size_t kProfileKeyLength = 24;

[[nodiscard]] constexpr bool isProfileKey(std::string_view text) { return text::isLowerHex(text, kProfileKeyLength); }

}  // namespace jix::platform
