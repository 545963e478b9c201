#pragma once

#include <string_view>

#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include "platform/jix_theme.hpp"

// Text and surface styling shared by the symbol watcher's views. The application's sheet has no
// rules for the symbol cards, chips and tiles, so these views add a few of their own once per
// display.
namespace jix::symbols::view {

enum class Weight { regular, medium, semibold, bold };

// The platform's orange, for warnings that are not the product's theme colours.
inline constexpr JixColour kOrange{1, 0.62, 0.04};

void installStyle(Gtk::Widget& widget);
// Sets size (points), weight and colour of a label's text; a `colour` of none keeps the theme's.
void styleLabel(Gtk::Label& label, double points, Weight weight, const JixColour* colour = nullptr);
[[nodiscard]] const JixColour& colourOf(JixColourKey key);

}  // namespace jix::symbols::view
