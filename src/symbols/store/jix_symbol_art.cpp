/*
 * Checks a reader's Base64 symbol picture in order: text length, decoding under a byte cap, the
 * PNG header, then pixel-size bounds. Only fromBase64 yields a picture, carrying the decoded bytes
 * and the width and height read from the header.
 */
#include "symbols/store/jix_symbol_art.hpp"

#include "platform/base64.hpp"

namespace jix::symbols {

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Reads the four bytes starting at `at` as a big-endian unsigned number. The caller must make sure
// at+3 is within the bytes.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

}  // namespace

std::optional<std::string> JixSymbolArt::decodeBase64(std::string_view text, std::size_t maxBytes) {
  // No picture has no bytes.
  if (text.empty()) return std::nullopt;
  return platform::decodeBase64(text, maxBytes);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> JixSymbolArt::pngSize(std::string_view bytes) {
  // Signature, then the first chunk: length 13, type "IHDR", width, height.
  constexpr std::size_t kHeader = 8 + 4 + 4 + 4 + 4;
  // The size check comes first, so the fixed offsets read below stay inside the bytes.
  if (bytes.size() < kHeader || !bytes.starts_with(kPngSignature)) return std::nullopt;
  // Offset 8 holds the first chunk's length and offset 12 its type; width and height follow at 16
  // and 20.
  if (bigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  return std::pair{bigEndian32(bytes, 16), bigEndian32(bytes, 20)};
}

std::optional<JixSymbolArt> JixSymbolArt::fromBase64(std::string_view text) {
  // Oversized text is refused before decoding, so the decoder never sees it.
  if (text.size() > kMaxTextBytes) return std::nullopt;
  auto bytes = decodeBase64(text, kMaxBytes);
  if (!bytes) return std::nullopt;
  const auto size = pngSize(*bytes);
  if (!size) return std::nullopt;
  const auto [width, height] = *size;
  // Both sides must lie in the inclusive range kMinSide to kMaxSide.
  if (width < kMinSide || width > kMaxSide || height < kMinSide || height > kMaxSide) return std::nullopt;
  return JixSymbolArt{std::move(*bytes), width, height};
}

}  // namespace jix::symbols
