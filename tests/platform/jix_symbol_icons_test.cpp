#include "platform/jix_symbol_icons.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/resources.hpp"

namespace jix {
namespace {

// Where GTK would find the icon: in the product's own icons or anywhere in the installed theme.
bool iconExists(std::string_view icon) {
  namespace fs = std::filesystem;
  const std::string file = std::string(icon) + ".svg";
  const auto containsIcon = [&file](const fs::path& folder) {
    if (!fs::exists(folder)) return false;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.path().filename() == file) return true;
    }
    return false;
  };
  if (containsIcon(fs::path(platform::Resources::standard().root()) / "icons" / "hicolor")) return true;
  const fs::path theme = "/usr/share/icons/Adwaita";
  return !fs::exists(theme) || containsIcon(theme);  // without the theme there is nothing to check
}

TEST(JixSymbolIcons, EverySymbolMapsToAnIconThatExists) {
  for (const auto& entry : JixSymbolIcons::entries()) {
    SCOPED_TRACE(std::string(entry.symbol));
    EXPECT_TRUE(iconExists(entry.icon)) << entry.icon;
  }
}

TEST(JixSymbolIcons, UnknownSymbolShowsTheMissingIcon) {
  EXPECT_EQ(JixSymbolIcons::find("no.such.symbol"), std::nullopt);
  EXPECT_EQ(JixSymbolIcons::iconName("no.such.symbol"), JixSymbolIcons::kMissingIcon);
  EXPECT_EQ(JixSymbolIcons::iconName("chevron.right"), "go-next-symbolic");
}

}  // namespace
}  // namespace jix
