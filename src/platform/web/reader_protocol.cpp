/*
 * Checks the forms readers put on their messages: a clock stamp against the local clock, a
 * 48-digit lowercase hex nonce, and two frame-id forms, each at most 80 bytes.
 */
#include "platform/web/reader_protocol.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <cmath>

namespace jix::platform::web::reader {

namespace {

bool isLowerAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

constexpr std::size_t kMaxFrameIDBytes = 80;

}  // namespace

bool isWithinClockSkew(double readerTime, std::int64_t now) {
  // Example: readerTime 1000.0 with now 7000 differs by exactly 6000, which is not below
  // kClockSkewMs, so it is refused. A NaN or infinite difference also fails the comparison.
  return std::fabs(readerTime - static_cast<double>(now)) < static_cast<double>(kClockSkewMs);
}

bool isNonce(std::string_view text) { return platform::text::isLowerHex(text, 48); }

bool isAlphanumericFrameID(std::string_view text) {
  return !text.empty() && text.size() <= kMaxFrameIDBytes && std::all_of(text.begin(), text.end(), isLowerAlphanumeric);
}

bool isHyphenatedFrameID(std::string_view text) {
  return !text.empty() && text.size() <= kMaxFrameIDBytes &&
         std::all_of(text.begin(), text.end(), [](char c) { return isLowerAlphanumeric(c) || c == '-'; });
}

}  // namespace jix::platform::web::reader
