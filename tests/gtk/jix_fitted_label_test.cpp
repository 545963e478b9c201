/*
 * Tests a label that shrinks its text to the width it is allocated, down to a minimum scale, and
 * ellipsizes below that minimum. The scale rule is checked as a plain function, then on real text
 * measured with the real font.
 */
#include "gtk/jix_fitted_label.hpp"

#include <gtest/gtest.h>

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

namespace jix {
namespace {

TEST(JixFittedLabel, ShrinksToTheWidthDownToItsMinimumThenEllipsizes) {
  struct Case {
    int natural;
    int width;
    double minimum;
    JixFittedLabel::Fit fit;
  };
  // Natural 100 in 80 gives 0.8; in 50 the ratio 0.5 is under 0.75, so the scale stays 0.75 and
  // the text is ellipsized; natural 0 needs no shrinking.
  for (const Case& c :
       {Case{100, 120, 0.75, {1.0, false}}, Case{100, 100, 0.75, {1.0, false}}, Case{100, 80, 0.75, {0.8, false}},
        Case{100, 75, 0.75, {0.75, false}}, Case{100, 50, 0.75, {0.75, true}}, Case{100, 0, 0.65, {0.65, true}},
        Case{0, 0, 0.7, {1.0, false}}}) {
    const JixFittedLabel::Fit fit = JixFittedLabel::fit(c.natural, c.width, c.minimum);
    EXPECT_DOUBLE_EQ(fit.scale, c.fit.scale) << c.natural << " in " << c.width;
    EXPECT_EQ(fit.ellipsized, c.fit.ellipsized) << c.natural << " in " << c.width;
  }
}

// Measured with the real font at allocation: a width narrower than the text shrinks it, and the
// text stays plain.
TEST(JixFittedLabel, ShrinksTheRealTextToTheWidthItIsGiven) {
  // The tags are there to show the text is kept as plain characters, not read as markup.
  const std::string text = "<b>把找房，交給 JIX。</b> 1234567890";
  JixFittedLabel fitted(0.75, text);
  Gtk::Window window;
  window.set_child(fitted);
  window.present();
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + 200'000;
  while (g_get_monotonic_time() < end) context->iteration(false);
  int minimum = 0;
  int natural = 0;
  int ignored = 0;
  fitted.label().measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  ASSERT_GT(natural, 100);
  int height = 0;
  // The height is measured once, so only the width changes between allocations.
  fitted.measure(Gtk::Orientation::VERTICAL, -1, minimum, height, ignored, ignored);
  for (const double share : {1.5, 0.85, 0.4}) {
    fitted.size_allocate(Gtk::Allocation(0, 0, static_cast<int>(natural * share), height), -1);
    const JixFittedLabel::Fit fit = fitted.fitted();
    if (share >= 1) {
      EXPECT_EQ(fit, (JixFittedLabel::Fit{1.0, false}));
    } else if (share > 0.75) {
      // Widths are truncated to whole pixels, so the scale only approximates the share.
      EXPECT_NEAR(fit.scale, share, 0.01);
      EXPECT_FALSE(fit.ellipsized);
    } else {
      EXPECT_EQ(fit, (JixFittedLabel::Fit{0.75, true}));
    }
  }
  EXPECT_EQ(fitted.label().get_text().raw(), text);
  EXPECT_FALSE(fitted.label().get_use_markup());
  window.unset_child();
}

}  // namespace
}  // namespace jix
