#include "kit/jix_data_pulse_widget.hpp"

#include <gtest/gtest.h>

#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/gtk/frames_drawn.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix {
namespace {

TEST(JixDataPulseWidget, SaysWhetherDataIsArriving) {
  platform::FakeClock clock;
  platform::ManualScheduler scheduler(clock);
  JixDataPulseWidget pulse(scheduler);
  std::string problem;
  EXPECT_TRUE(test::hasAccessibleLabel(pulse, "等待資料", &problem)) << problem;

  // The first event rendered is where the dot starts; only the second is news and flashes.
  pulse.render({.active = true, .event = "round-1"});
  EXPECT_EQ(scheduler.advanceMs(800), 0u);
  pulse.render({.active = true, .event = "round-2"});
  EXPECT_TRUE(test::hasAccessibleLabel(pulse, "資料更新", &problem)) << problem;
  EXPECT_EQ(scheduler.advanceMs(800), 1u);
}

// A pulse on a page that is kept but made see-through (the game page behind another page) is
// mapped, yet nobody sees it: its ring changes at once instead of redrawing the window for the
// length of the animation.
TEST(JixDataPulseWidget, AnimatesItsRingOnlyWhereItCanBeSeen) {
  for (const double opacity : {1.0, 0.0}) {
    platform::FakeClock clock;
    platform::ManualScheduler scheduler(clock);
    Gtk::Window window;
    Gtk::Box page;
    page.set_opacity(opacity);
    JixDataPulseWidget pulse(scheduler);
    page.append(pulse);
    window.set_child(page);
    window.present();
    pulse.render({.active = true, .event = "round-1"});
    test::framesDrawnIn(window, 200);

    pulse.render({.active = true, .event = "round-2"});
    const int frames = test::framesDrawnIn(window, 300);
    if (opacity > 0) {
      EXPECT_GE(frames, 5) << "the ring grows over frames";
    } else {
      EXPECT_LE(frames, 3) << "a few frames at most, for the ring's new state";
    }
    window.unset_child();
  }
}

}  // namespace
}  // namespace jix
