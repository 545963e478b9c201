#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace jix::platform {

// Strict Base64 (RFC 4648 standard alphabet, padded): no white space, no stray padding and unused
// bits zero, so that a byte string has exactly one text. Nothing for any other text, or when the
// bytes would be more than `maxBytes` (checked before anything is decoded).
[[nodiscard]] std::optional<std::string> decodeBase64(std::string_view text,
                                                      std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace jix::platform
