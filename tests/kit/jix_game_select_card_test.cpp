/*
 * Tests the game tile's plain data: its selection text and checkmark, the provider, title and tint
 * taken from the brand with a neutral fallback for an unknown id, the standard and compact sizes,
 * the CSS class list, and that every catalogued game's logo resource can be read.
 */
#include "kit/jix_game_select_card.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/jix_game_brand.hpp"
#include "platform/resources.hpp"

namespace jix {
namespace {

// detected only changes the wording on a selected tile: alone it gives no text, and the checkmark
// follows selected alone.
TEST(JixGameSelectCard, SaysWhySelectedOnlyOnASelectedTile) {
  struct Row {
    const char* name;
    bool selected;
    bool detected;
    std::optional<std::string> selectionText;
  };
  const Row rows[] = {
      {"neither", false, false, std::nullopt},
      {"detected alone changes nothing", false, true, std::nullopt},
      {"chosen", true, false, "已選"},
      {"chosen and open in the game page", true, true, "目前遊戲"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const JixGameSelectCard card{.game = "golden-seth", .selected = row.selected, .detected = row.detected};
    EXPECT_EQ(card.selectionText(), row.selectionText);
    EXPECT_EQ(card.showsCheckmark(), row.selected);
  }
}

TEST(JixGameSelectCard, TakesTheBrandsProviderTitleAndTint) {
  const JixGameSelectCard card{.game = "golden-seth", .selected = true};
  EXPECT_EQ(card.providerText(), "ATG");
  EXPECT_EQ(card.titleText(), "賽特 II");
  EXPECT_EQ(card.tint(), JixColourKey::violet);
  // The comparison checks the order too: base class first, then selected, then the tint class.
  EXPECT_EQ(card.cssClasses(), (std::vector<std::string>{"jix-game-card", "selected", "jix-tint-violet"}));
}

TEST(JixGameSelectCard, UnknownGameShowsTheNeutralTileInAccent) {
  const JixGameSelectCard card{.game = "DG-Baccarat"};
  EXPECT_EQ(card.providerText(), "遊戲");
  EXPECT_EQ(card.titleText(), "遊戲");
  EXPECT_EQ(card.tint(), JixColourKey::accent);
  // JixGameLogo is built from the game id alone, and an id outside the catalogue gives no image
  // resource.
  EXPECT_EQ(JixGameLogo{card.game}.imageResource(), std::nullopt);
}

// Compact shrinks the width from 166 to 138, the height from 107 to 94 and the logo from 48 to 39,
// and the class list takes compact in the state slot.
TEST(JixGameSelectCard, CompactTileIsSmallerWithTheSameStructure) {
  const JixGameSelectCard standard{.game = "PowerOfThor"};
  EXPECT_EQ(standard.width(), 166);
  EXPECT_EQ(standard.height(), 107);
  EXPECT_EQ(standard.logoHeight(), 48);
  const JixGameSelectCard compact{.game = "PowerOfThor", .compact = true};
  EXPECT_EQ(compact.width(), 138);
  EXPECT_EQ(compact.height(), 94);
  EXPECT_EQ(compact.logoHeight(), 39);
  EXPECT_EQ(compact.cssClasses(), (std::vector<std::string>{"jix-game-card", "compact", "jix-tint-blue"}));
}

TEST(JixGameLogo, EveryKnownGameShipsItsLogo) {
  const auto resources = platform::Resources::standard();
  for (const JixGameBrand& brand : JixGameBrand::all()) {
    // brand.game is turned into a std::string explicitly for JixGameLogo's field.
    const auto path = JixGameLogo{std::string(brand.game)}.imageResource();
    ASSERT_TRUE(path) << brand.game;
    std::string error;
    // Each resource must read within a limit of 256 * 1024 bytes; on failure the path and the
    // error text are printed.
    EXPECT_TRUE(resources.read(*path, 256 * 1024, &error)) << *path << ": " << error;
  }
}

}  // namespace
}  // namespace jix
