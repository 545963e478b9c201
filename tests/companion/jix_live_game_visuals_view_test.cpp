// The live dashboard naming the cloud radar's switch candidate; the state is also saved as a PNG
// in the build tree (screenshots/dock-live-candidate.png) for a look.
#include "companion/jix_live_game_visuals_view.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gdkmm/display.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include "companion/jix_settled_trace_model.hpp"
#include "gtk/jix_style.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/gtk/frames_drawn.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"

namespace jix::slots {
namespace {

// Renders a ready golden-seth snapshot with candidate "1024" into a dark 420 × 640 window. It then
// checks that the candidate line is drawn and names the room, and that two sentences keep to one
// line at their given width.
TEST(JixLiveGameVisualsViewTest, TheCandidateLineNamesTheConfirmedRoomAndItsSentencesKeepToOneLine) {
  const auto display = Gdk::Display::get_default();
  // Dark theme is preferred before the app stylesheet is installed on the default display; the
  // test stops if the style did not load.
  Gtk::Settings::get_for_display(display)->property_gtk_application_prefer_dark_theme() = true;
  ASSERT_TRUE(JixStyle::install(display).loaded);
  platform::FakeClock clock;
  platform::ManualScheduler scheduler(clock);
  Gtk::Window window;
  window.add_css_class("jix-window");
  window.set_default_size(420, 640);
  JixLiveGameVisuals visuals(
      scheduler, [] {}, [] {});
  window.set_child(visuals);

  JixGameVisualSnapshot snapshot;
  snapshot.game = "golden-seth";
  snapshot.title = "戰神賽特 2";
  snapshot.room = "8";
  snapshot.connected = true;
  snapshot.ledgerReady = true;
  snapshot.phase = JixCycleVisualPhase::ready;
  snapshot.balance = 1'234.5;
  snapshot.stake = 2;
  visuals.render(JixLiveGameVisualsModel::state(snapshot, "1024", false), JixSettledTraceModel::state(snapshot));
  window.present();
  // Frames must be drawn first so widgets have real widths to measure against.
  test::framesDrawnIn(window, 300);

  const auto* line = test::findWidget(visuals, JixLiveGameVisualsState::kCandidateId);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->is_drawable());
  // The room is named in the line.
  std::function<const Gtk::Label*(const Gtk::Widget&, const char*)> labelWith =
      [&](const Gtk::Widget& under, const char* text) -> const Gtk::Label* {
    // Depth-first over the children, returning the first label whose text matches exactly.
    // std::function lets the lambda call itself.
    for (const Gtk::Widget* child = under.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
      if (const auto* label = dynamic_cast<const Gtk::Label*>(child); label && label->get_text() == text) return label;
      if (const auto* found = labelWith(*child, text)) return found;
    }
    return nullptr;
  };
  // The result is checked only after the wrap checks run.
  const bool named = labelWith(*line, "候選 #1024") != nullptr;
  // Sentences beside other parts of a row take the row's free width and wrap only there.
  for (const char* text : {"換機進度顯示於下方輔助列", "完成第一局後，自動生成走勢。"}) {
    const auto* sentence = labelWith(visuals, text);
    ASSERT_NE(sentence, nullptr) << text;
    int oneLine = 0;
    int atItsWidth = 0;
    int ignored = 0;
    // Measured at a width of 10'000 the label's natural height is one line. At its own width any
    // greater height means it wrapped.
    sentence->measure(Gtk::Orientation::VERTICAL, 10'000, ignored, oneLine, ignored, ignored);
    sentence->measure(Gtk::Orientation::VERTICAL, sentence->get_width(), ignored, atItsWidth, ignored, ignored);
    EXPECT_EQ(atItsWidth, oneLine) << text << " wrapped although its row has room";
  }
  EXPECT_TRUE(named);

  // The screenshot goes under the build tree's screenshots folder, created if missing.
  const auto folder = std::filesystem::path(build::kBuildDirectory) / "screenshots";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "dock-live-candidate.png").string();
  EXPECT_TRUE(test::saveWindowPng(window, path)) << path;
  // visuals is destroyed before window as locals unwind in reverse, so it is detached first.
  window.unset_child();
}

}  // namespace
}  // namespace jix::slots
