/*
 * Shared styling for the symbol views. installStyle registers the stylesheet's rules for cards,
 * chips, tiles, steppers and segments. colourOf maps a theme colour key to a theme colour.
 * styleLabel sets a label's font size, weight and optional colour through Pango attributes instead
 * of CSS. The sheet's classes only take effect after installStyle has run for a widget that
 * already has a display.
 */
#include "symbols/pages/slot_symbol_style_view.hpp"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/attrlist.h>

namespace jix::symbols::view {

namespace {

// The rules use @jix_gold, a named colour this sheet does not define. Classes such as ticked,
// selected, alert and checked buttons switch a surface between its plain and highlighted looks.
constexpr const char* kSheet = R"(
.jix-symbol-card { border-radius: 18px; padding: 10px; background: alpha(white, 0.025); border: 1px solid alpha(white, 0.1); }
.jix-symbol-card.ticked { background: alpha(@jix_gold, 0.10); border: 2px solid alpha(@jix_gold, 0.8); }
.jix-symbol-card button.jix-symbol-tick { background: none; border: none; box-shadow: none; padding: 0; }
.jix-symbol-steps { border-radius: 12px; background: alpha(@jix_gold, 0.08); }
.jix-symbol-stepper { border-radius: 10px; background: alpha(@jix_gold, 0.17); border: none; box-shadow: none; min-width: 44px; min-height: 46px; padding: 0; color: @jix_gold; }
.jix-symbol-chip { border-radius: 12px; padding: 10px; background: alpha(@jix_gold, 0.07); }
.jix-symbol-dock { border-radius: 14px; }
.jix-symbol-dock.alert { background: alpha(@jix_gold, 0.08); }
.jix-symbol-tile { border-radius: 12px; padding: 10px; background: alpha(white, 0.04); border: 1px solid transparent; }
.jix-symbol-tile.selected { background: alpha(@jix_gold, 0.14); border-color: alpha(@jix_gold, 0.7); }
.jix-symbol-plain { background: none; border: none; box-shadow: none; }
.jix-symbol-orange { color: rgb(255, 158, 10); }
.jix-symbol-segments button { background: alpha(white, 0.05); }
.jix-symbol-segments button:checked { background: alpha(@jix_gold, 0.28); color: @jix_gold; font-weight: bold; }
)";

}  // namespace

void installStyle(Gtk::Widget& widget) {
  // The flag is set only after a provider has been added. A call for a widget without a display
  // leaves it false, so a later call tries again. Once it is set, every call returns at once,
  // whatever display the widget is on.
  static bool installed = false;
  if (installed) return;
  const auto display = widget.get_display();
  if (!display) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kSheet);
  // The priority is one above application priority, so these rules win over application-level
  // rules of equal specificity.
  Gtk::StyleContext::add_provider_for_display(display, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  installed = true;
}

const JixColour& colourOf(JixColourKey key) {
  // Any key without its own case gets the primary colour.
  static constexpr JixColour kFallback = JixTheme::primary;
  switch (key) {
    case JixColourKey::accent: return JixTheme::accent;
    case JixColourKey::gold: return JixTheme::gold;
    case JixColourKey::secondary: return JixTheme::secondary;
    case JixColourKey::pink: return JixTheme::pink;
    default: return kFallback;
  }
}

void styleLabel(Gtk::Label& label, double points, Weight weight, const JixColour* colour) {
  Pango::AttrList attributes;
  // Pango sizes are in units of 1/PANGO_SCALE point, so 13.5 points with PANGO_SCALE 1024 gives
  // 13824. The cast drops any fraction.
  auto size = Pango::Attribute::create_attr_size(static_cast<int>(points * PANGO_SCALE));
  attributes.insert(size);
  // Weight::regular and any unlisted value keep the normal weight.
  Pango::Weight pangoWeight = Pango::Weight::NORMAL;
  if (weight == Weight::medium) pangoWeight = Pango::Weight::MEDIUM;
  if (weight == Weight::semibold) pangoWeight = Pango::Weight::SEMIBOLD;
  if (weight == Weight::bold) pangoWeight = Pango::Weight::BOLD;
  auto bold = Pango::Attribute::create_attr_weight(pangoWeight);
  attributes.insert(bold);
  if (colour != nullptr) {
    // Channels from 0 to 1 become Pango's 16-bit range by truncation, so 0.62 gives 40631.
    const auto channel = [](double value) { return static_cast<guint16>(value * 65535); };
    auto foreground =
        Pango::Attribute::create_attr_foreground(channel(colour->red), channel(colour->green), channel(colour->blue));
    attributes.insert(foreground);
    auto alpha = Pango::Attribute::create_attr_foreground_alpha(channel(colour->opacity));
    attributes.insert(alpha);
  }
  // This replaces the label's whole attribute list, so a second call does not stack on the first.
  label.set_attributes(attributes);
}

}  // namespace jix::symbols::view
