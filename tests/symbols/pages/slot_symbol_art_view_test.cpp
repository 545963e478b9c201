#include "symbols/pages/slot_symbol_art_view.hpp"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "symbols/png_sample.hpp"
#include "symbols/symbol_view_fixture.hpp"

namespace jix::symbols::test {
namespace {

using SlotSymbolArtViewTest = SymbolViewTest;

// An 8 × 8 picture in the PNG form a page captures, made by the toolkit rather than typed in.
std::string pngPicture() {
  constexpr int kSide = 8;
  const std::string pixels(kSide * kSide * 3, '\x40');
  GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
  GdkTexture* texture = gdk_memory_texture_new(kSide, kSide, GDK_MEMORY_R8G8B8, bytes, kSide * 3);
  GBytes* png = gdk_texture_save_to_png_bytes(texture);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(png, &size));
  std::string encoded(data, size);
  g_bytes_unref(png);
  g_object_unref(texture);
  g_bytes_unref(bytes);
  return encoded;
}

TEST_F(SlotSymbolArtViewTest, ShowsThePlaceholderUntilAnIconCanBeReadAndRereadsOnlyOnANewRevision) {
  store().switchMember(kKey, now());
  SlotSymbolArtView art;
  art.render(store(), "seth", "eye", "main", 84);
  EXPECT_FALSE(art.showsPicture());
  EXPECT_EQ(jix::test::shownTexts(art), std::vector<std::string>{"連接遊戲載入"});

  // A file that is not an image keeps the placeholder.
  const auto shipped = resources() / "Symbols" / "icons" / "seth" / "main";
  std::filesystem::create_directories(shipped);
  std::ofstream(shipped / "eye.png") << "not a picture";
  art.render(store(), "seth", "eye", "main", 84);
  EXPECT_FALSE(art.showsPicture());
  const int reads = art.reads();
  art.render(store(), "seth", "eye", "main", 84);
  EXPECT_EQ(art.reads(), reads);  // same path, same revision: not read again

  // A real picture, captured from the page, shows as soon as the revision rises.
  std::filesystem::remove(shipped / "eye.png");
  auto packetWithArt = packet("art");
  packetWithArt["symbol"] = "eye";
  packetWithArt["variant"] = "main";
  packetWithArt["png"] = base64(pngPicture());
  ASSERT_TRUE(receive(packetWithArt));
  art.render(store(), "seth", "eye", "main", 84);
  EXPECT_GT(art.reads(), reads);
  EXPECT_TRUE(art.showsPicture());
}

}  // namespace
}  // namespace jix::symbols::test
