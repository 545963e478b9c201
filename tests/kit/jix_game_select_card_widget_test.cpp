/*
 * Tests the tile widget drawn from a JixGameSelectCard: the texts it shows for known and unknown
 * games and for each selection state, its CSS classes, its compact size request, and how the title
 * fits inside the fixed frame when room is short.
 */
#include "kit/jix_game_select_card_widget.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include "support/gtk/fitted_label_lookup.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

using Texts = std::vector<std::string>;

TEST(JixGameSelectCardWidget, ShowsProviderAndShortTitleAndWhySelected) {
  JixGameSelectCardWidget card;
  card.render({.game = "golden-seth"});
  // An unselected tile shows two texts; the selection word is added only once the tile is
  // selected.
  EXPECT_EQ(test::shownTexts(card), (Texts{"ATG", "賽特 II"}));
  EXPECT_TRUE(card.has_css_class("jix-tint-violet"));

  card.render({.game = "golden-seth", .selected = true, .detected = true});
  EXPECT_EQ(test::shownTexts(card), (Texts{"ATG", "賽特 II", "目前遊戲"}));
  EXPECT_TRUE(card.has_css_class("selected"));
}

TEST(JixGameSelectCardWidget, UnknownGameShowsTheNeutralTile) {
  JixGameSelectCardWidget card;
  card.render({.game = "unknown", .selected = true});
  // The unknown game shows the neutral word for both provider and title, plus the selection word.
  EXPECT_EQ(test::shownTexts(card), (Texts{"遊戲", "遊戲", "已選"}));
  EXPECT_TRUE(card.has_css_class("jix-tint-accent"));
}

TEST(JixGameSelectCardWidget, CompactTileTakesTheSmallFrame) {
  JixGameSelectCardWidget card;
  card.render({.game = "PowerOfThor", .compact = true});
  int width = 0, height = 0;
  // The compact frame shows as the size request, 138 by 94, the same as the compact card data.
  card.get_size_request(width, height);
  EXPECT_EQ(width, 138);
  EXPECT_EQ(height, 94);
}

// The tile keeps its frame: a short title with too little room beside the selection word shrinks
// inside it instead of being cut at once, and one too long even for that (here, in a large font)
// is cut rather than widening the tile.
TEST(JixGameSelectCardWidget, ATitleShortOfRoomShrinksInsideTheFrame) {
  Gtk::Window window;
  JixGameSelectCardWidget card;
  // The game with the longest id, the compact frame and the selection word together leave the
  // title too little room.
  card.render({.game = "GodsofWarThorVSSeth", .selected = true, .compact = true, .detected = true});
  window.set_child(card);
  window.present();
  // Exactly one fitted label carries the title class; both checks below use that label.
  const auto titles = test::fittedWithClass(card, "title");
  ASSERT_EQ(titles.size(), 1U);
  EXPECT_TRUE(test::shrinksInsteadOfCutting(card, *titles.front()));

  // A user-priority provider gives the title a 48px font, so that even shrinking cannot make it
  // fit.
  auto large = Gtk::CssProvider::create();
  large->load_from_data(".title { font-size: 48px; }");
  const auto display = Gdk::Display::get_default();
  Gtk::StyleContext::add_provider_for_display(display, large, GTK_STYLE_PROVIDER_PRIORITY_USER);
  // Runs the pending main-loop work so the new style is applied before measuring.
  while (Glib::MainContext::get_default()->iteration(false)) {
  }
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  card.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  // The text alone wants more than 138, yet the tile's natural width stays 138: the title is cut
  // and the tile is not widened.
  EXPECT_GT(test::naturalTextWidth(*titles.front()), 138);
  // Removed only after both measures, which need the large font; the display is shared, so the
  // provider would otherwise stay on for later tests.
  Gtk::StyleContext::remove_provider_for_display(display, large);
  EXPECT_EQ(natural, 138);
  window.unset_child();
}

}  // namespace
}  // namespace jix
