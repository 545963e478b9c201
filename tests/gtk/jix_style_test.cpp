#include "gtk/jix_style.hpp"

#include <filesystem>
#include <fstream>

#include <gdkmm/display.h>
#include <gtkmm/icontheme.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace jix
