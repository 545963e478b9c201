/*
 * Checks that the game selection card shows a provider line and a short title, adds a reason line
 * only when the game is selected, falls back to a neutral accent tile for an unknown game, and
 * asks for a fixed small size when compact.
 */
#include "workspace/jix_game_select_card_widget.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

using Texts = std::vector<std::string>;

TEST(JixGameSelectCardWidget, ShowsProviderAndShortTitleAndWhySelected) {
  JixGameSelectCardWidget card;
  card.render({.game = "golden-seth"});
  EXPECT_EQ(test::shownTexts(card), (Texts{"ATG", "賽特 II"}));
  EXPECT_TRUE(card.has_css_class("jix-tint-violet"));

  // Rendering the same card again with selected and detected set keeps the first two texts and
  // appends "目前遊戲".
  card.render({.game = "golden-seth", .selected = true, .detected = true});
  EXPECT_EQ(test::shownTexts(card), (Texts{"ATG", "賽特 II", "目前遊戲"}));
  EXPECT_TRUE(card.has_css_class("selected"));
}

TEST(JixGameSelectCardWidget, UnknownGameShowsTheNeutralTile) {
  JixGameSelectCardWidget card;
  card.render({.game = "unknown", .selected = true});
  // With only selected set, the reason line reads "已選" instead of the detected wording.
  EXPECT_EQ(test::shownTexts(card), (Texts{"遊戲", "遊戲", "已選"}));
  EXPECT_TRUE(card.has_css_class("jix-tint-accent"));
}

TEST(JixGameSelectCardWidget, CompactTileTakesTheSmallFrame) {
  JixGameSelectCardWidget card;
  card.render({.game = "PowerOfThor", .compact = true});
  int width = 0, height = 0;
  card.get_size_request(width, height);
  EXPECT_EQ(width, 138);
  EXPECT_EQ(height, 94);
}

}  // namespace
}  // namespace jix
