/*
 * Checks JixSymbolArt's strict standard Base64 decoder, whose second argument caps the decoded
 * length. Also checks fromBase64, which accepts a PNG only when its first chunk is the header and
 * its pixel sizes and byte length are in range. The shared test helpers pngHeader and base64 build
 * the inputs.
 */
#include "symbols/store/jix_symbol_art.hpp"

#include <gtest/gtest.h>

#include <string>

#include "symbols/png_sample.hpp"

namespace jix::symbols {
namespace {

using test::base64;
using test::pngHeader;

TEST(JixSymbolArt, DecodesOnlyStrictStandardBase64) {
  EXPECT_EQ(JixSymbolArt::decodeBase64("TWFu", 10), "Man");
  EXPECT_EQ(JixSymbolArt::decodeBase64("TWE=", 10), "Ma");
  EXPECT_EQ(JixSymbolArt::decodeBase64("TQ==", 10), "M");
  // Each string breaks one strict rule: empty, a length not a multiple of four, padding inside a
  // quantum, a line break, the URL-safe alphabet, set bits left over before padding, data after
  // padding, padding only, or a trailing space.
  for (const char* text : {"", "TWF", "TW=u", "TW\nu", "TW-_", "TR==", "TWE=TWE=", "====", "T===", "TWFu "}) {
    EXPECT_FALSE(JixSymbolArt::decodeBase64(text, 10)) << text;
  }
  EXPECT_FALSE(JixSymbolArt::decodeBase64("TWFu", 2));  // longer than the cap once decoded
}

TEST(JixSymbolArt, TakesThePixelSizeFromTheHeaderChunk) {
  struct Row {
    const char* name;
    std::string text;
    bool taken;
  };
  // Altering byte 1 breaks the PNG signature. Bytes 12 to 15 hold the first chunk's type, so
  // writing "IDAT" there means the header chunk no longer comes first.
  std::string notPng = pngHeader(32, 32);
  notPng[1] = 'Q';
  std::string otherChunk = pngHeader(32, 32);
  otherChunk.replace(12, 4, "IDAT");
  // The rows put each side's limit at 8 to 160 inclusive, checked separately for width and height.
  // They put the whole decoded file's limit at 90,000 bytes inclusive.
  const Row rows[] = {
      {"8 x 8", base64(pngHeader(8, 8)), true},
      {"160 x 160", base64(pngHeader(160, 160)), true},
      {"7 x 7", base64(pngHeader(7, 7)), false},
      {"161 x 161", base64(pngHeader(161, 161)), false},
      {"8 x 161", base64(pngHeader(8, 161)), false},
      {"no PNG signature", base64(notPng), false},
      {"no header chunk first", base64(otherChunk), false},
      {"cut short", base64(pngHeader(32, 32).substr(0, 20)), false},
      {"90,001 bytes", base64(pngHeader(32, 32) + std::string(90'001 - pngHeader(32, 32).size(), '\0')), false},
      {"90,000 bytes", base64(pngHeader(32, 32) + std::string(90'000 - pngHeader(32, 32).size(), '\0')), true},
  };
  for (const auto& row : rows) EXPECT_EQ(JixSymbolArt::fromBase64(row.text).has_value(), row.taken) << row.name;
  const auto art = JixSymbolArt::fromBase64(base64(pngHeader(12, 40)));
  ASSERT_TRUE(art);
  EXPECT_EQ(art->width, 12U);
  EXPECT_EQ(art->height, 40U);
  // 120,004 Base64 characters would decode to 120,004 / 4 × 3 = 90,003 bytes, above the 90,000
  // byte limit pinned by the rows.
  EXPECT_FALSE(JixSymbolArt::fromBase64(std::string(120'004, 'A')));
}

}  // namespace
}  // namespace jix::symbols
