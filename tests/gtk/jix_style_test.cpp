#include "gtk/jix_style.hpp"

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <string>
#include <vector>

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/stringlist.h>
#include <gtkmm/switch.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "support/gtk/window_screenshot.hpp"
#include "support/temp_dir.hpp"

namespace jix {
namespace {

// GTK 4.8 ignores a declaration it cannot parse and draws without it, so an unsupported property
// in the sheet would silently change the look. The sheet must parse cleanly.
TEST(JixStyle, InstallsTheSheetWithoutAParseErrorAndFindsTheBundledIcons) {
  const auto display = Gdk::Display::get_default();
  ASSERT_TRUE(display);
  const JixStyle::Result result = JixStyle::install(display);
  EXPECT_TRUE(result.loaded);
  for (const std::string& problem : result.problems) ADD_FAILURE() << problem;
  EXPECT_TRUE(Gtk::IconTheme::get_for_display(display)->has_icon("jix-checkmark-circle-fill-symbolic"));
}

TEST(JixStyle, ReportsAMissingSheetAndKeepsGoing) {
  const test::TempDir empty;
  const JixStyle::Result result =
      JixStyle::install(Gdk::Display::get_default(), platform::Resources(empty.path().string()));
  EXPECT_FALSE(result.loaded);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_NE(result.problems.front().find("style/jix.css"), std::string::npos);
}

TEST(JixStyle, ReportsEachDeclarationGtkCannotParse) {
  const test::TempDir root;
  std::filesystem::create_directory(root.path() / "style");
  std::ofstream(root.path() / "style" / "jix.css") << ".a { color: red; }\n.b { no-such-property: 1; }\n";
  const JixStyle::Result result =
      JixStyle::install(Gdk::Display::get_default(), platform::Resources(root.path().string()));
  EXPECT_TRUE(result.loaded);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems.front().rfind("style/jix.css:2: ", 0), 0u) << result.problems.front();
}

void presentAndSettle(Gtk::Window& window) {
  window.present();
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + 400'000;
  while (g_get_monotonic_time() < end) context->iteration(false);
}

// The stock theme's controls are neutral greys, light against these near-black pages, and its
// checked button is darker than an unchecked one: the chosen half of a two-part switch read as
// the other half. Each kind of control the pages use is drawn here and its fill read back.
TEST(JixStyle, StockControlsTakeThePalettesColoursAndTheChosenSegmentIsLit) {
  const test::SteadyDarkTheme theme;
  ASSERT_TRUE(JixStyle::install(Gdk::Display::get_default()).loaded);

  Gtk::Window window;
  window.add_css_class("jix-window");
  window.set_default_size(420, 360);
  Gtk::Box column(Gtk::Orientation::VERTICAL, 12);
  column.set_margin(12);
  Gtk::Button plain("回到遊戲");
  Gtk::Box segments(Gtk::Orientation::HORIZONTAL, 0);
  segments.add_css_class("linked");
  Gtk::ToggleButton chosen("跟打");
  Gtk::ToggleButton other("反打");
  other.set_group(chosen);
  chosen.set_active(true);
  segments.append(chosen);
  segments.append(other);
  Gtk::Entry field;
  field.set_text("100");
  Gtk::DropDown sort(Gtk::StringList::create({"回報率", "投注量"}));
  Gtk::Switch toggle;
  toggle.set_active(true);
  toggle.set_halign(Gtk::Align::START);
  for (Gtk::Widget* widget : std::vector<Gtk::Widget*>{&plain, &segments, &field, &sort, &toggle}) {
    column.append(*widget);
  }
  window.set_child(column);
  presentAndSettle(window);

  const auto pixels = test::WindowPixels::capture(window);
  ASSERT_TRUE(pixels.has_value());
  const auto spread = [](const test::WindowPixel& p) {
    return std::max({p.red, p.green, p.blue}) - std::min({p.red, p.green, p.blue});
  };
  const struct {
    const char* name;
    Gtk::Widget* widget;
  } controls[] = {{"button", &plain}, {"unchosen segment", &other}, {"text field", &field}, {"drop-down", &sort}};
  for (const auto& control : controls) {
    const test::WindowPixel p = pixels->fillOf(*control.widget);
    // The palette is blue-green; the theme's greys have equal channels.
    EXPECT_GT(spread(p), 6) << control.name << ": rgb(" << p.red << ", " << p.green << ", " << p.blue << ")";
  }
  const test::WindowPixel lit = pixels->fillOf(chosen);
  const test::WindowPixel unlit = pixels->fillOf(other);
  EXPECT_GT(lit.green, unlit.green + 20) << "chosen rgb(" << lit.red << ", " << lit.green << ", " << lit.blue
                                         << "), other rgb(" << unlit.red << ", " << unlit.green << ", " << unlit.blue
                                         << ")";
  // An active switch is in the accent, a green, rather than the theme's blue.
  const test::WindowPixel on = pixels->fillOf(toggle);
  EXPECT_GT(on.green, on.blue) << "rgb(" << on.red << ", " << on.green << ", " << on.blue << ")";
}

// The plain button's look must not hide what GTK's own classes and states say, in a window
// without the application's look too (a page's dialog): a suggested button stands in the accent,
// a destructive one in red, and a disabled button's label is faded.
TEST(JixStyle, SuggestedDestructiveAndDisabledButtonsStillLookSo) {
  const test::SteadyDarkTheme theme;
  ASSERT_TRUE(JixStyle::install(Gdk::Display::get_default()).loaded);

  Gtk::Window window;
  window.set_default_size(320, 240);
  Gtk::Box column(Gtk::Orientation::VERTICAL, 12);
  column.set_margin(12);
  Gtk::Button suggested("確定");
  suggested.add_css_class("suggested-action");
  Gtk::Button destructive("清除並登出網站");
  destructive.add_css_class("destructive-action");
  Gtk::Button enabled("儲存");
  Gtk::Button disabled("刪除憑證");
  disabled.set_sensitive(false);
  for (Gtk::Widget* widget : std::vector<Gtk::Widget*>{&suggested, &destructive, &enabled, &disabled}) {
    column.append(*widget);
  }
  window.set_child(column);
  presentAndSettle(window);

  const auto pixels = test::WindowPixels::capture(window);
  ASSERT_TRUE(pixels.has_value());
  const test::WindowPixel accent = pixels->fillOf(suggested);
  EXPECT_GT(accent.green, accent.red + 60)
      << "rgb(" << accent.red << ", " << accent.green << ", " << accent.blue << ")";
  const test::WindowPixel red = pixels->fillOf(destructive);
  EXPECT_GT(red.red, red.green + 60) << "rgb(" << red.red << ", " << red.green << ", " << red.blue << ")";

  // The brightest point of a label's glyphs.
  const auto brightestOf = [&](Gtk::Button& button) {
    Gtk::Widget& label = *button.get_child();
    int brightest = 0;
    for (int y = 0; y < label.get_height(); ++y) {
      for (int x = 0; x < label.get_width(); ++x) {
        const test::WindowPixel p = pixels->at(label, x, y);
        brightest = std::max(brightest, p.red + p.green + p.blue);
      }
    }
    return brightest;
  };
  const int shown = brightestOf(enabled);
  const int faded = brightestOf(disabled);
  EXPECT_LT(faded, shown * 3 / 4) << faded << " vs " << shown;
}

}  // namespace
}  // namespace jix
