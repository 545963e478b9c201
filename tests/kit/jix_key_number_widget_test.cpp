#include "kit/jix_key_number_widget.hpp"

#include <gtest/gtest.h>

#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include "support/gtk/fitted_label_lookup.hpp"
#include "support/gtk/frames_drawn.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixKeyNumberWidget, ShowsTheFigureInItsTintAndReadsAsOneElement) {
  JixKeyNumberWidget number;
  number.render({.title = "莊", .value = "45.86%", .tint = JixColourKey::pink, .size = 30});
  EXPECT_EQ(test::shownTexts(number), (std::vector<std::string>{"莊", "45.86%"}));
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(number, "莊 45.86%", &problem)) << problem;
}

TEST(JixKeyNumberWidget, ShowsTheNewFigureAfterAChange) {
  JixKeyNumberWidget number;
  number.render({.title = "莊", .value = "45.86%"});
  number.render({.title = "莊", .value = "46.10%"});
  EXPECT_EQ(test::shownTexts(number), (std::vector<std::string>{"莊", "46.10%"}));
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(number, "莊 46.10%", &problem)) << problem;
}

// Both texts the figure slides between shrink when the column is short of room, the one shown
// after a change too.
TEST(JixKeyNumberWidget, AFigureTooWideForItsColumnShrinksBeforeItIsCut) {
  Gtk::Window window;
  JixKeyNumberWidget number;
  window.set_child(number);
  window.present();
  for (const char* value : {"1,234,567,890", "9,876,543,210"}) {
    number.render({.title = "盈虧", .value = value, .size = 30});
    test::framesDrawnIn(window, 50);
    JixFittedLabel* shown = nullptr;
    for (JixFittedLabel* fitted : test::fittedWithClass(number, "value")) {
      if (fitted->label().get_text().raw() == value) shown = fitted;
    }
    ASSERT_NE(shown, nullptr) << value;
    EXPECT_TRUE(test::shrinksInsteadOfCutting(number, *shown));
  }
  window.unset_child();
}

// A figure on a page that is kept but made see-through is mapped, yet nobody sees it: the new
// value takes its place at once instead of sliding in over a quarter of a second of frames.
TEST(JixKeyNumberWidget, SlidesInANewValueOnlyWhereItCanBeSeen) {
  for (const double opacity : {1.0, 0.0}) {
    Gtk::Window window;
    Gtk::Box page;
    page.set_opacity(opacity);
    JixKeyNumberWidget number;
    page.append(number);
    window.set_child(page);
    window.present();
    number.render({.title = "莊", .value = "45.86%"});
    test::framesDrawnIn(window, 200);

    number.render({.title = "莊", .value = "46.10%"});
    const int frames = test::framesDrawnIn(window, 300);
    if (opacity > 0) {
      EXPECT_GE(frames, 5) << "the value slides in over frames";
    } else {
      EXPECT_LE(frames, 3) << "a few frames at most, for the new value";
    }
    window.unset_child();
  }
}

}  // namespace
}  // namespace jix
