/*
 * Checks that the emblem widget asks for exactly its size, 52 pixels, as its minimum along both
 * axes, and that it is hidden from accessibility.
 */
#include "kit/jix_emblem_widget.hpp"

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixEmblemWidget, IsAsLargeAsItsSizeAndHiddenFromAccessibility) {
  JixEmblemWidget emblem;
  emblem.render({.icon = "gamecontroller.fill", .size = 52});
  int minimum = 0, natural = 0, baseline = 0, naturalBaseline = 0;
  // A for_size of -1 means the other axis puts no limit on the measure.
  emblem.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, baseline, naturalBaseline);
  EXPECT_EQ(minimum, 52);
  emblem.measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, baseline, naturalBaseline);
  EXPECT_EQ(minimum, 52);
  EXPECT_TRUE(test::isHiddenFromAccessibility(emblem));
}

}  // namespace
}  // namespace jix
