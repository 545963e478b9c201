#pragma once

#include <array>
#include <string>
#include <string_view>

// The product's palette and the colour keys every view model names. It sits in the platform layer
// because the view models and the GTK widget base below the views both use it.
namespace jix {

// An sRGB colour with straight (not premultiplied) opacity, components in 0…1.
struct JixColour {
  double red = 0;
  double green = 0;
  double blue = 0;
  double opacity = 1;

  [[nodiscard]] constexpr JixColour withOpacity(double value) const { return {red, green, blue, value}; }
  friend constexpr bool operator==(const JixColour&, const JixColour&) = default;
};

// Every colour a view model may name. Views never carry colour values of their own: they map a key
// to the style sheet's colour of the same name (`@jix_<name>`, class `jix-tint-<name>`) or, where
// they paint, to `JixTheme::colour`.
enum class JixColourKey {
  // The product's eight theme colours.
  background,
  surface,
  raised,
  accent,
  blue,
  violet,
  gold,
  ink,
  // The system colours the pages use beside them (dark appearance).
  pink,       // the banker side and negative figures
  grey,       // inactive indicators
  primary,    // the primary label colour
  secondary,  // the secondary label colour
};

struct JixTheme {
  static constexpr JixColour background{0.025, 0.045, 0.075};
  static constexpr JixColour surface{0.055, 0.09, 0.135};
  static constexpr JixColour raised{0.075, 0.145, 0.19};
  static constexpr JixColour accent{0.39, 0.94, 0.79};
  static constexpr JixColour blue{0.38, 0.68, 1};
  static constexpr JixColour violet{0.69, 0.57, 1};
  static constexpr JixColour gold{1, 0.79, 0.4};
  static constexpr JixColour ink{0.015, 0.08, 0.09};

  static constexpr JixColour pink{1, 0.216, 0.373};
  static constexpr JixColour grey{0.557, 0.557, 0.576};
  static constexpr JixColour primary{1, 1, 1, 0.85};
  static constexpr JixColour secondary{0.922, 0.922, 0.961, 0.6};

  static constexpr std::array kAllKeys{
      JixColourKey::background, JixColourKey::surface, JixColourKey::raised,  JixColourKey::accent,
      JixColourKey::blue,       JixColourKey::violet,  JixColourKey::gold,    JixColourKey::ink,
      JixColourKey::pink,       JixColourKey::grey,    JixColourKey::primary, JixColourKey::secondary,
  };

  [[nodiscard]] static JixColour colour(JixColourKey key);
  // The key's name as the style sheet spells it: "accent" in `@jix_accent` and `.jix-tint-accent`.
  [[nodiscard]] static std::string_view name(JixColourKey key);
  // The style class that makes a component take `key` as its tint.
  [[nodiscard]] static std::string tintClass(JixColourKey key);
};

}  // namespace jix
