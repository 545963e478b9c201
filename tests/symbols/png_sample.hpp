#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jix::symbols::test {

// The first 33 bytes of a PNG file: signature and IHDR chunk of the given size (8-bit RGBA). The
// chunk's CRC is not checked by the store, so it is left zero.
inline std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  const auto put32 = [&](std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  };
  put32(13);
  bytes += "IHDR";
  put32(width);
  put32(height);
  bytes += std::string("\x08\x06\x00\x00\x00", 5);
  put32(0);
  return bytes;
}

inline std::string base64(std::string_view bytes) {
  constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                                static_cast<std::uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) text.push_back(digits[(group >> shift) & 63]);
  }
  if (bytes.size() - i == 1) {
    const std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    text += digits[(group >> 18) & 63];
    text += digits[(group >> 12) & 63];
    text += "==";
  } else if (bytes.size() - i == 2) {
    const std::uint32_t group =
        (static_cast<std::uint8_t>(bytes[i]) << 16) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8);
    text += digits[(group >> 18) & 63];
    text += digits[(group >> 12) & 63];
    text += digits[(group >> 6) & 63];
    text += '=';
  }
  return text;
}

}  // namespace jix::symbols::test
