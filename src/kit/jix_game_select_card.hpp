#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jix_theme.hpp"

namespace jix {

// What a game's logo shows: the bundled logo of a known game, or a neutral controller symbol.
// Either way the logo is decoration, hidden from accessibility, and sized by its caller.
struct JixGameLogo {
  static constexpr std::string_view kPlaceholderSymbol = "gamecontroller.fill";
  static constexpr double kPlaceholderOpacity = 0.7;
  static constexpr double kPlaceholderPadding = 5;
  // The logos are drawn three times as wide as high, with their name in a third of the height: at
  // 36 points high the name is about 12 points, as legible as a bar's title beside it. Every bar
  // that names the open game by its logo gives it this size.
  static constexpr int kBarWidth = 108;
  static constexpr int kBarHeight = 36;

  std::optional<std::string> game{};

  // The resource path of the logo image ("icons/JixThor1.svg"), or nothing for the placeholder.
  [[nodiscard]] std::optional<std::string> imageResource() const;
};

// The game tile of the game pickers. It is not a button itself: the page wraps it in its own
// button and gives it the action and the accessibility id.
struct JixGameSelectCard {
  std::string game{};
  bool selected = false;
  bool compact = false;
  bool detected = false;  // the game open in the game page

  // The brand's tint, or the accent for an id the brand table does not know.
  [[nodiscard]] JixColourKey tint() const;
  [[nodiscard]] std::string providerText() const;
  [[nodiscard]] std::string titleText() const;
  // Only a selected tile says why: "目前遊戲" when it is also the open game, else "已選".
  [[nodiscard]] std::optional<std::string> selectionText() const;
  [[nodiscard]] bool showsCheckmark() const { return selected; }

  [[nodiscard]] double width() const { return compact ? 138 : 166; }
  [[nodiscard]] double height() const { return compact ? 94 : 107; }
  [[nodiscard]] double logoHeight() const { return compact ? 39 : 48; }
  [[nodiscard]] std::vector<std::string> cssClasses() const;
};

}  // namespace jix
