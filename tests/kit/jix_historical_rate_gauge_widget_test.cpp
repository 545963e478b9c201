/*
 * Checks that the gauge widget is found by its name, shows its three scale labels and carries the
 * same spoken rate as the gauge data.
 */
#include "kit/jix_historical_rate_gauge_widget.hpp"

#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixHistoricalRateGaugeWidget, ShowsItsScaleAndSpeaksTheRate) {
  Gtk::Window window;
  JixHistoricalRateGaugeWidget gauge;
  window.set_child(gauge);
  gauge.render({96.5});

  Gtk::Widget* found = test::findWidget(window, "cloud-historical-rate-gauge");
  ASSERT_EQ(found, &gauge);
  EXPECT_EQ(test::shownTexts(gauge), (std::vector<std::string>{"0%", "100%", "≥200%"}));
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(gauge, "歷史返還率 96.50%，圖表刻度最高 200%", &problem)) << problem;
}

}  // namespace
}  // namespace jix
