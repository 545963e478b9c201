#include "workspace/look/jix_key_number_widget.hpp"

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixKeyNumberWidget, ShowsTheFigureInItsTintAndReadsAsOneElement) {
  JixKeyNumberWidget number;
  number.render({.title = "莊", .value = "45.86%", .tint = JixColourKey::pink, .size = 30});
  EXPECT_EQ(test::shownTexts(number), (std::vector<std::string>{"莊", "45.86%"}));
  EXPECT_TRUE(number.get_last_child()->has_css_class("jix-tint-pink"));
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(number, "莊 45.86%", &problem)) << problem;
}

}  // namespace
}  // namespace jix
