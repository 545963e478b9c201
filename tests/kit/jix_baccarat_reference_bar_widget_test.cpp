/*
 * Checks that the GTK form of the reference bar, once placed in a window, is found by its widget
 * name and carries the same percent label as the value type.
 */
#include "kit/jix_baccarat_reference_bar_widget.hpp"

#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixBaccaratReferenceBarWidget, SpeaksTheThreeShares) {
  Gtk::Window window;
  JixBaccaratReferenceBarWidget bar;
  window.set_child(bar);
  bar.render({0.4586, 0.4462, 0.0952, true});

  ASSERT_EQ(test::findWidget(window, "baccarat-reference-proportions"), &bar);
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(bar, "標準八副牌參考比例，莊 45.86%，閒 44.62%，和 9.52%", &problem)) << problem;
}

}  // namespace
}  // namespace jix
