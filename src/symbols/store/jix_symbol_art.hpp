#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/reader_protocol.hpp"

namespace jix::symbols {

// A symbol picture as the reader sends it: standard Base64 of a small PNG file. The bytes are
// checked here, before anything else sees them: the length of the text and of the decoded bytes,
// the PNG signature, and the pixel size read from the IHDR chunk by this code, not by an image
// decoder. Only bytes that pass are written to disk or handed to the display's PNG loader.
struct JixSymbolArt {
  static constexpr std::size_t kMaxTextBytes = platform::web::reader::slotSymbols::kMaxArtTextBytes;
  static constexpr std::size_t kMaxBytes = platform::web::reader::slotSymbols::kMaxArtBytes;
  // Icons are small; a larger picture is not a symbol icon.
  static constexpr std::uint32_t kMinSide = platform::web::reader::slotSymbols::kMinArtSide;
  static constexpr std::uint32_t kMaxSide = platform::web::reader::slotSymbols::kMaxArtSide;

  std::string bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Standard alphabet, padded, no white space, no bits left over; none otherwise.
  [[nodiscard]] static std::optional<std::string> decodeBase64(std::string_view text, std::size_t maxBytes);
  // The width and height of a PNG file from its IHDR chunk, which must follow the signature.
  [[nodiscard]] static std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::string_view bytes);
  // The checked picture, or none.
  [[nodiscard]] static std::optional<JixSymbolArt> fromBase64(std::string_view text);
};

}  // namespace jix::symbols
