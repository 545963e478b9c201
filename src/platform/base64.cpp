/*
 * Decodes strict padded Base64 through a 256-entry table that maps each alphabet byte to its
 * six-bit value and every other byte to -1. The bits are fed through a small accumulator.
 */
#include "platform/base64.hpp"

#include <array>
#include <cstdint>

namespace jix::platform {

namespace {

constexpr std::array<std::int8_t, 256> makeDigits() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    table[static_cast<unsigned char>(digits[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr auto kDigits = makeDigits();

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text, std::size_t maxBytes) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  // Each four characters give three bytes, less one per "="; eight characters ending in one "="
  // give 6 - 1 = 5 bytes.
  const std::size_t length = text.size() / 4 * 3 - padding;
  if (length > maxBytes) return std::nullopt;
  std::string out;
  out.resize(length);
  std::size_t written = 0;
  const std::size_t body = text.size() - padding;
  std::uint32_t group = 0;
  int held = 0;
  for (std::size_t i = 0; i < body; ++i) {
    const auto digit = kDigits[static_cast<unsigned char>(text[i])];
    if (digit < 0) return std::nullopt;  // also a "=" before the end
    // The unsigned shift may drop high bits, but only the lowest held bits are ever read.
    group = (group << 6) | static_cast<std::uint32_t>(digit);
    held += 6;
    if (held >= 8) {
      held -= 8;
      // Once eight bits are held, the top eight leave as one byte: 12 held bits yield one byte and
      // keep 4.
      out[written++] = static_cast<char>((group >> held) & 0xFF);
    }
  }
  // Bits left over after the last byte must be zero, so that one byte string has one text.
  if ((group & ((1u << held) - 1)) != 0) return std::nullopt;
  if (written != length) return std::nullopt;
  return out;
}

}  // namespace jix::platform
