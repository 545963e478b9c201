/*
 * Checks that the metric widget shows its title before its value, and that a value too wide for
 * its column is shrunk before it is clipped once it is laid out in a presented window.
 */
#include "kit/jix_metric_widget.hpp"

#include <gtest/gtest.h>

#include <gtkmm/window.h>

#include "support/gtk/fitted_label_lookup.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixMetricWidget, ShowsTitleAboveValue) {
  JixMetricWidget metric;
  metric.render({.title = "已核對局數", .value = "128"});
  EXPECT_EQ(test::shownTexts(metric), (std::vector<std::string>{"已核對局數", "128"}));
}

TEST(JixMetricWidget, AFigureTooWideForItsColumnShrinksBeforeItIsCut) {
  Gtk::Window window;
  JixMetricWidget metric;
  metric.render({.title = "盈虧", .value = "+NT$ 1,234,567,890.12"});
  window.set_child(metric);
  window.present();
  const auto values = test::fittedWithClass(metric, "value");
  // Exactly one fitted label carries the value class, and this is asserted before front() is
  // dereferenced.
  ASSERT_EQ(values.size(), 1U);
  EXPECT_TRUE(test::shrinksInsteadOfCutting(metric, *values.front()));
  window.unset_child();
}

}  // namespace
}  // namespace jix
