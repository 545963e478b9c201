#include "symbols/slot_symbol_art_view.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "symbols/png_sample.hpp"
#include "symbols/symbol_view_fixture.hpp"

namespace jix::symbols::test {
namespace {

using SlotSymbolArtViewTest = SymbolViewTest;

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
  packetWithArt["png"] = base64(
      std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x08\0\0\0\x08\x08\x02\0\0\0\x4b\x6d\x29\xdc\0\0\0\x12IDATx\x9c"
                  "c\xf8\xcf\xc0\x80\x13\x0f\x0e\x3c\0\0\xf1\x7e\x3f\xc1\x4d\x4f\x63\x8d\0\0\0\0IEND\xae\x42\x60\x82",
                  80));
  ASSERT_TRUE(receive(packetWithArt));
  art.render(store(), "seth", "eye", "main", 84);
  EXPECT_GT(art.reads(), reads);
}

}  // namespace
}  // namespace jix::symbols::test
