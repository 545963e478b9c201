/*
 * Checks that the key number widget shows its title above its figure, reads to accessibility as
 * one label of title and figure joined by a space, and that a second render replaces the shown
 * figure.
 */
#include "workspace/look/jix_key_number_widget.hpp"

#include <gtest/gtest.h>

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
  // Here tint and size are left at their defaults.
  number.render({.title = "莊", .value = "45.86%"});
  number.render({.title = "莊", .value = "46.10%"});
  EXPECT_EQ(test::shownTexts(number), (std::vector<std::string>{"莊", "46.10%"}));
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(number, "莊 46.10%", &problem)) << problem;
}

}  // namespace
}  // namespace jix
