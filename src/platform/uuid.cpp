/*
 * Creates version 4 UUIDs from random bytes and converts UUIDs to and from the 36-character
 * hyphenated hex text. parse and format share one layout: hyphens at text positions 8, 13, 18 and
 * 23, which fall just before bytes 4, 6, 8 and 10.
 */
#include "platform/uuid.hpp"

#include <cstddef>

#include "platform/random.hpp"

namespace jix::platform {
namespace {

constexpr bool isHyphenPosition(std::size_t index) { return index == 8 || index == 13 || index == 18 || index == 23; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string format(const std::array<std::uint8_t, 16>& bytes, const char* digits) {
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 0x0f]);
  }
  return text;
}

}  // namespace

Uuid Uuid::random() {
  std::array<std::uint8_t, 16> bytes{};
  fillRandomOrAbort(bytes);
  // Keeps the low nibble of byte 6 under version 4, and six random bits of byte 8 under the
  // variant bits 10, leaving 122 random bits.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isHyphenPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = hexValue(text[i]);
    if (value < 0) return std::nullopt;
    auto& byte = bytes[nibble / 2];
    // An even nibble sets a byte's high half over its starting zero, and an odd one ORs in the low
    // half, so "a5" gives 0xa5.
    byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : byte | value);
    ++nibble;
  }
  return Uuid(bytes);
}

std::string Uuid::lowercase() const { return format(bytes_, "0123456789abcdef"); }

std::string Uuid::uppercase() const { return format(bytes_, "0123456789ABCDEF"); }

}  // namespace jix::platform
