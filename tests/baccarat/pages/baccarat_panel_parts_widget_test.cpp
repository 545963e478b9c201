// The road strip in a real window, judged by the frames it draws: where the row was placed, not
// only where the adjustment says it is, since the two came apart in the window beside the game.
#include "baccarat/pages/baccarat_panel_parts_widget.hpp"

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baccarat/pages/baccarat_view_support.hpp"

namespace jix::baccarat {
namespace {

// A road of `length` results whose newest is a tie, the others alternating banker and player.
BaccaratRoadStrip roadOf(std::size_t length) {
  BaccaratRoadStrip strip;
  strip.accessibilityLabel = BaccaratRoadStrip::kPlatformRoad;
  for (std::size_t index = 0; index + 1 < length; ++index) {
    strip.cells.push_back(index % 2 == 0 ? BaccaratRoadCell{"莊", JixColourKey::pink}
                                         : BaccaratRoadCell{"閒", JixColourKey::blue});
  }
  strip.cells.push_back({"和", JixColourKey::accent});
  return strip;
}

// A strip of 24 results in a window far narrower than the road, on a stack that can hide it.
class RoadStripTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::installPanelStyle());
    strip_ = &widgets::roadStrip(roadOf(24));
    room_.append(*strip_);
    strip_->set_hexpand(true);
    stack_.add(elsewhere_, "elsewhere");
    stack_.add(room_, "road");
    stack_.set_visible_child(room_);
    window_.add_css_class("jix-window");
    window_.set_default_size(300, 120);
    window_.set_child(stack_);
    window_.present();
    // Watched from the first frame on: a frame showing the oldest end is what the player saw.
    clock_ = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
    ASSERT_NE(clock_, nullptr);
    handler_ = g_signal_connect_swapped(clock_, "after-paint",
                                        G_CALLBACK(+[](RoadStripTest* test) { test->noteFrame(); }), this);
  }

  void TearDown() override {
    if (clock_ != nullptr) g_signal_handler_disconnect(clock_, handler_);
    window_.unset_child();
    window_.destroy();
  }

  void noteFrame() {
    windowFrames_ += 1;
    if (!strip_->get_mapped() || strip_->get_width() == 0) return;
    frames_ += 1;
    if (!test::drawsRowEnd(*strip_)) framesWithoutNewest_ += 1;
  }

  // Runs the main loop until the window was drawn again, then a little longer.
  void drawn() {
    const int before = windowFrames_;
    ASSERT_TRUE(test::iterateUntil([&] { return windowFrames_ > before; }));
    test::iterateFor(50);
  }

  [[nodiscard]] Glib::RefPtr<Gtk::Adjustment> adjustment() const { return strip_->get_hadjustment(); }

  Gtk::Window window_;
  Gtk::Stack stack_;
  Gtk::Box elsewhere_;
  Gtk::Box room_;
  widgets::RoadStrip* strip_ = nullptr;
  GdkFrameClock* clock_ = nullptr;
  gulong handler_ = 0;
  int windowFrames_ = 0;
  int frames_ = 0;  // those with the strip on screen
  int framesWithoutNewest_ = 0;
};

// Every frame the strip draws shows the newest result, from its first on, whatever changed.
TEST_F(RoadStripTest, EveryFrameShowsTheNewestResult) {
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps{
      {"the first show", [] {}},
      {"a new result lengthens the road", [this] { strip_->bind(roadOf(25)); }},
      {"a new result in a full road",
       [this] {
         BaccaratRoadStrip next = roadOf(25);
         next.cells.back() = {"閒", JixColourKey::blue};
         strip_->bind(next);
       }},
      {"results arrive while the road is hidden",
       [this] {
         stack_.set_visible_child(elsewhere_);
         drawn();
         strip_->bind(roadOf(30));
         stack_.set_visible_child(room_);
       }},
      {"the road's room narrows", [this] { room_.set_margin_end(90); }},
      {"the road's room widens", [this] { room_.set_margin_end(0); }},
  };
  for (const Step& step : steps) {
    step.change();
    drawn();
    ASSERT_GT(adjustment()->get_upper(), adjustment()->get_page_size() + 100)
        << step.name << ": the road is longer than its room";
    EXPECT_EQ(framesWithoutNewest_, 0) << step.name << ": frames showing an older end, of " << frames_;
    framesWithoutNewest_ = 0;
  }
}

// A player who scrolled back to older results keeps that place while results of a full road come
// in; a longer road or a new room brings the newest back.
TEST_F(RoadStripTest, APlayerWhoScrolledAwayKeepsTheirPlaceUntilTheRoadOrItsRoomChanges) {
  drawn();
  adjustment()->set_value(0);
  BaccaratRoadStrip next = roadOf(24);
  next.cells.back() = {"閒", JixColourKey::blue};
  strip_->bind(next);
  drawn();
  EXPECT_EQ(adjustment()->get_value(), 0) << "a new result in a full road";
  EXPECT_FALSE(test::drawsRowEnd(*strip_));

  strip_->bind(roadOf(26));
  drawn();
  EXPECT_TRUE(test::drawsRowEnd(*strip_)) << "a longer road";

  adjustment()->set_value(0);
  room_.set_margin_end(90);
  drawn();
  EXPECT_TRUE(test::drawsRowEnd(*strip_)) << "a narrower room";
}

}  // namespace
}  // namespace jix::baccarat
