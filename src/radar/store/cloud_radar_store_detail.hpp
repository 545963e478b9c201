#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "platform/text.hpp"

// What the source files of CloudRadarStore share and nothing else includes: the request path, the
// rules for what goes into a request, the decoding of an answer and the back-off curve.
namespace jix::radar::store_detail {

inline constexpr std::string_view kRadarPath = "/functions/v1/jix-radar/v1/radar";
inline constexpr std::string_view kNetworkLostFollowedNotice = "網路已中斷，保留上次資料。";

// Ten years of 365 days, the cap of every shift of a receipt anchor.
inline constexpr double kMaxAnchorShiftSeconds = 315'360'000;

// Game ids go into request paths: only lowercase letters and hyphens, so that an id can never
// change which resource is asked for.
inline bool isGameId(std::string_view game) {
  static const platform::text::Pattern pattern("[a-z-]+");
  return pattern.matches(game);
}

// Percent-encoding of a query value: everything but the URL's unreserved characters.
inline std::string encodeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0f];
    }
  }
  return encoded;
}

inline double backoffSeconds(std::int64_t count, double base, double cap) {
  return std::min(base * std::pow(2.0, static_cast<double>(count - 1)), cap);
}

// A body decoded as `T`, or nothing when it is no JSON of at most `maxBytes` or misses a key.
template <typename T>
std::optional<T> decode(const std::string& body, std::size_t maxBytes) {
  const auto value = platform::json::parse(body, maxBytes);
  if (!value) return std::nullopt;
  try {
    return T::fromJson(*value);
  } catch (const platform::json::DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace jix::radar::store_detail
