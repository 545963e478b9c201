/*
 * Implements the small GTK helpers the views share: accessible text and hidden state, style-class
 * updates, icons by symbol, theme colours and gradients as cairo sources, rounded-rectangle paths,
 * and the checks for motion and visibility. Each function acts only on the widget or cairo context
 * it is given and keeps no state between calls.
 */
#include "gtk/widget_support.hpp"

#include <algorithm>
#include <array>
#include <numbers>

#include <cairomm/pattern.h>
#include <glibmm/ustring.h>
#include <glibmm/value.h>
#include <gtkmm/settings.h>

#include "platform/jix_symbol_icons.hpp"

namespace jix::gtk {
namespace {

// Wraps the text in a string-typed GValue, which has to be initialised with its type before it is
// set, and hands it to GTK as the given accessible property.
void updateTextProperty(Gtk::Widget& widget, Gtk::Accessible::Property property, std::string_view text) {
  Glib::Value<Glib::ustring> value;
  value.init(Glib::Value<Glib::ustring>::value_type());
  value.set(toUstring(text));
  widget.update_property(property, value);
}

}  // namespace

void setAccessibleLabel(Gtk::Widget& widget, std::string_view label) {
  updateTextProperty(widget, Gtk::Accessible::Property::LABEL, label);
}

void setAccessibleValue(Gtk::Widget& widget, std::string_view value) {
  updateTextProperty(widget, Gtk::Accessible::Property::VALUE_TEXT, value);
}

void hideFromAccessibility(Gtk::Widget& widget) {
  Glib::Value<bool> hidden;
  hidden.init(Glib::Value<bool>::value_type());
  hidden.set(true);
  widget.update_state(Gtk::Accessible::State::HIDDEN, hidden);
}

void setCssClasses(Gtk::Widget& widget, const std::vector<std::string>& classes) {
  // A view binds its state on every render: the same classes again would restyle the widget and
  // everything under it for nothing.
  const std::vector<Glib::ustring> current = widget.get_css_classes();
  // The comparison goes by position, so the same classes in another order count as a change and
  // are set again.
  if (std::equal(current.begin(), current.end(), classes.begin(), classes.end(),
                 [](const Glib::ustring& shown, const std::string& wanted) { return shown.raw() == wanted; })) {
    return;
  }
  widget.set_css_classes(std::vector<Glib::ustring>(classes.begin(), classes.end()));
}

void setSymbol(Gtk::Image& image, std::string_view symbol) {
  const std::string_view icon = JixSymbolIcons::iconName(symbol);
  image.set_from_icon_name(toUstring(icon));
}

void setSourceColour(const Cairo::RefPtr<Cairo::Context>& cairo, JixColourKey key, double opacity) {
  const JixColour colour = JixTheme::colour(key);
  cairo->set_source_rgba(colour.red, colour.green, colour.blue, colour.opacity * opacity);
}

void setSourceGradient(const Cairo::RefPtr<Cairo::Context>& cairo, const JixColour& colour, double top, double bottom) {
  // Moves each colour channel `share` of the way toward `towards`; a red of 0.5 becomes 0.58 when
  // moved 0.16 toward white and 0.46 when moved 0.08 toward black.
  const auto mix = [&colour](double towards, double share) {
    return std::array{colour.red + (towards - colour.red) * share, colour.green + (towards - colour.green) * share,
                      colour.blue + (towards - colour.blue) * share};
  };
  const auto light = mix(1, 0.16);
  const auto dark = mix(0, 0.08);
  auto gradient = Cairo::LinearGradient::create(0, top, 0, bottom);
  // Both stops keep the colour's own opacity; only the channels shift.
  gradient->add_color_stop_rgba(0, light[0], light[1], light[2], colour.opacity);
  gradient->add_color_stop_rgba(1, dark[0], dark[1], dark[2], colour.opacity);
  cairo->set_source(gradient);
}

void roundedRectanglePath(const Cairo::RefPtr<Cairo::Context>& cairo, double x, double y, double width, double height,
                          double radius) {
  if (width <= 0 || height <= 0) return;
  // A radius of 50 on a 100 by 20 rectangle becomes 10, giving a capsule; a negative radius
  // becomes 0, giving square corners.
  const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
  constexpr double kQuarter = std::numbers::pi / 2;
  // A new sub-path keeps a line from joining the previous current point to the first arc, which
  // runs clockwise from the top-right corner.
  cairo->begin_new_sub_path();
  cairo->arc(x + width - r, y + r, r, -kQuarter, 0);
  cairo->arc(x + width - r, y + height - r, r, 0, kQuarter);
  cairo->arc(x + r, y + height - r, r, kQuarter, 2 * kQuarter);
  cairo->arc(x + r, y + r, r, 2 * kQuarter, 3 * kQuarter);
  cairo->close_path();
}

bool animationsEnabled(Gtk::Widget& widget) {
  const auto settings = Gtk::Settings::get_for_display(widget.get_display());
  // Without settings for the display, motion counts as wanted.
  return !settings || settings->property_gtk_enable_animations().get_value();
}

bool seenOnScreen(const Gtk::Widget& widget) {
  if (!widget.get_mapped()) return false;
  // The walk starts at the widget itself and goes up through every ancestor.
  for (const Gtk::Widget* w = &widget; w != nullptr; w = w->get_parent()) {
    if (w->get_opacity() <= 0) return false;
  }
  return true;
}

}  // namespace jix::gtk
