/*
 * Renders the quick start steps widget inside a window and checks its widget name, its six labels
 * in order, that only the second step carries the current class, and its accessible label.
 */
#include "kit/jix_quick_start_steps_widget.hpp"

#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixQuickStartStepsWidget, ShowsThreeNumberedStepsAndHighlightsTheCurrentOne) {
  Gtk::Window window;
  JixQuickStartStepsWidget steps;
  window.set_child(steps);
  steps.render({2});

  ASSERT_EQ(test::findWidget(window, "radar-quick-start"), &steps);
  EXPECT_EQ(test::shownTexts(steps), (std::vector<std::string>{"1", "挑機台", "2", "確認換機", "3", "遊戲核對"}));
  std::vector<bool> current;
  // Only direct children with the step class are counted, in sibling order.
  for (Gtk::Widget* child = steps.get_first_child(); child; child = child->get_next_sibling()) {
    if (child->has_css_class("step")) current.push_back(child->has_css_class("current"));
  }
  EXPECT_EQ(current, (std::vector<bool>{false, true, false}));
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(steps, "1 挑機台, 2 確認換機, 3 遊戲核對", &problem)) << problem;
}

}  // namespace
}  // namespace jix
