/*
 * Accepts a base64 text only if it holds a PNG whose sides fall within the allowed range, and
 * keeps the decoded bytes together with the width and height. fromBase64 first bounds the text
 * length, then decodes with a byte cap. It reads the dimensions from the PNG header without
 * decoding any pixels and finally checks each side against kMinSide and kMaxSide. Any failure
 * gives nullopt.
 */
#include "symbols/jix_symbol_art.hpp"

#include <array>

namespace jix::symbols {

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Maps each character of the standard base64 alphabet to its six-bit value and every other byte to
// -1, all at compile time.
constexpr std::array<std::int8_t, 256> makeAlphabet() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    table[static_cast<unsigned char>(digits[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr auto kAlphabet = makeAlphabet();

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

}  // namespace

std::optional<std::string> JixSymbolArt::decodeBase64(std::string_view text, std::size_t maxBytes) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  // Four characters carry three bytes, less one byte per pad: "TWE=" gives 4 / 4 * 3 - 1 = 2
  // bytes.
  const std::size_t length = text.size() / 4 * 3 - padding;
  if (length > maxBytes) return std::nullopt;
  std::string out;
  out.resize(length);
  std::size_t written = 0;
  const std::size_t body = text.size() - padding;
  std::uint32_t group = 0;
  int held = 0;
  for (std::size_t i = 0; i < body; ++i) {
    const auto digit = kAlphabet[static_cast<unsigned char>(text[i])];
    if (digit < 0) return std::nullopt;
    // group keeps shifting left and only its low bits are read, so old bits falling off the top do
    // no harm. For "TWE=": T and W give 12 bits and one byte, leaving 4 bits; E brings the count
    // to 10, which gives a second byte and leaves 2 bits.
    group = (group << 6) | static_cast<std::uint32_t>(digit);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out[written++] = static_cast<char>((group >> held) & 0xFF);
    }
  }
  // Bits left over after the last byte must be zero, so that one picture has one text.
  if ((group & ((1u << held) - 1)) != 0) return std::nullopt;
  if (written != length) return std::nullopt;
  return out;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> JixSymbolArt::pngSize(std::string_view bytes) {
  // Signature, then the first chunk: length 13, type "IHDR", width, height.
  constexpr std::size_t kHeader = 8 + 4 + 4 + 4 + 4;
  if (bytes.size() < kHeader || !bytes.starts_with(kPngSignature)) return std::nullopt;
  if (bigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  // Width sits at offset 16 and height at offset 20. Nothing past the first 24 bytes is examined
  // here.
  return std::pair{bigEndian32(bytes, 16), bigEndian32(bytes, 20)};
}

std::optional<JixSymbolArt> JixSymbolArt::fromBase64(std::string_view text) {
  // Text longer than kMaxTextBytes is refused before any decoding work is done.
  if (text.size() > kMaxTextBytes) return std::nullopt;
  auto bytes = decodeBase64(text, kMaxBytes);
  if (!bytes) return std::nullopt;
  const auto size = pngSize(*bytes);
  if (!size) return std::nullopt;
  const auto [width, height] = *size;
  if (width < kMinSide || width > kMaxSide || height < kMinSide || height > kMaxSide) return std::nullopt;
  return JixSymbolArt{std::move(*bytes), width, height};
}

}  // namespace jix::symbols
