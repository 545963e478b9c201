/*
 * Checks that the metric widget shows its title first and its value below it.
 */
#include "workspace/look/jix_metric_widget.hpp"

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixMetricWidget, ShowsTitleAboveValue) {
  JixMetricWidget metric;
  metric.render({.title = "已核對局數", .value = "128"});
  EXPECT_EQ(test::shownTexts(metric), (std::vector<std::string>{"已核對局數", "128"}));
}

}  // namespace
}  // namespace jix
