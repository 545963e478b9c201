/*
 * Turns a colour key into its palette value, its style-sheet spelling, or its tint class. colour
 * and name each switch over all twelve keys. tintClass is built from name, so the class and the
 * `@jix_<name>` colour agree only while name spells each key as the style sheet does.
 */
#include "platform/jix_theme.hpp"

#include <string>

namespace jix {

JixColour JixTheme::colour(JixColourKey key) {
  switch (key) {
    case JixColourKey::background: return background;
    case JixColourKey::surface: return surface;
    case JixColourKey::raised: return raised;
    case JixColourKey::accent: return accent;
    case JixColourKey::blue: return blue;
    case JixColourKey::violet: return violet;
    case JixColourKey::gold: return gold;
    case JixColourKey::ink: return ink;
    case JixColourKey::pink: return pink;
    case JixColourKey::grey: return grey;
    case JixColourKey::primary: return primary;
    case JixColourKey::secondary: return secondary;
  }
  // Reached only for a value outside the enumerators, for example one cast from an integer; such a
  // value falls back to accent.
  return accent;
}

std::string_view JixTheme::name(JixColourKey key) {
  switch (key) {
    case JixColourKey::background: return "background";
    case JixColourKey::surface: return "surface";
    case JixColourKey::raised: return "raised";
    case JixColourKey::accent: return "accent";
    case JixColourKey::blue: return "blue";
    case JixColourKey::violet: return "violet";
    case JixColourKey::gold: return "gold";
    case JixColourKey::ink: return "ink";
    case JixColourKey::pink: return "pink";
    case JixColourKey::grey: return "grey";
    case JixColourKey::primary: return "primary";
    case JixColourKey::secondary: return "secondary";
  }
  // Matches the fallback in colour(), so an out-of-range key gets the accent name and the accent
  // value.
  return "accent";
}

// JixColourKey::primary gives "jix-tint-primary".
std::string JixTheme::tintClass(JixColourKey key) { return "jix-tint-" + std::string(name(key)); }

}  // namespace jix
