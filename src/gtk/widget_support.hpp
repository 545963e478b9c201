#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <cairomm/context.h>
#include <glibmm/ustring.h>
#include <gtkmm/image.h>
#include <gtkmm/widget.h>

#include "platform/jix_theme.hpp"

// Small bindings from view-model values to GTK, shared by every view.
namespace jix::gtk {

// Text for GTK. (Glib::ustring's own pointer-and-length constructor counts characters, not bytes.)
[[nodiscard]] inline Glib::ustring toUstring(std::string_view utf8) { return Glib::ustring(std::string(utf8)); }

// The spoken name of an element, and its spoken value where it has one.
void setAccessibleLabel(Gtk::Widget& widget, std::string_view label);
void setAccessibleValue(Gtk::Widget& widget, std::string_view value);
// For decoration, and for the parts of an element that is read as a whole.
void hideFromAccessibility(Gtk::Widget& widget);

// Replaces the widget's style classes with `classes`.
void setCssClasses(Gtk::Widget& widget, const std::vector<std::string>& classes);

// Shows the icon that stands for the platform symbol `symbol`.
void setSymbol(Gtk::Image& image, std::string_view symbol);

// Paints with the theme colour `key` at `opacity` times its own opacity.
void setSourceColour(const Cairo::RefPtr<Cairo::Context>& cairo, JixColourKey key, double opacity = 1);

// Paints with the colour's standard gradient: a little lighter at `top`, a little darker at
// `bottom` (heights in the cairo context's units).
void setSourceGradient(const Cairo::RefPtr<Cairo::Context>& cairo, const JixColour& colour, double top, double bottom);

// Adds a rounded rectangle to the path; the radius is limited to half the shorter side, so a
// radius of half the height gives a capsule.
void roundedRectanglePath(const Cairo::RefPtr<Cairo::Context>& cairo, double x, double y, double width, double height,
                          double radius);

// Whether the user wants motion: GTK's animation setting is this platform's reduce-motion switch.
[[nodiscard]] bool animationsEnabled(Gtk::Widget& widget);

// Whether anyone can see the widget: it is mapped and neither it nor a container around it is
// fully transparent. A page the workspace keeps alive behind another is mapped but see-through;
// an animation there would redraw the window every frame for nothing.
[[nodiscard]] bool seenOnScreen(const Gtk::Widget& widget);

}  // namespace jix::gtk
