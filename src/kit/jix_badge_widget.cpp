/*
 * Lays out a badge's symbol and title in a row and restyles both from a `JixBadge` on each render.
 */
#include "kit/jix_badge_widget.hpp"

#include "gtk/widget_support.hpp"

namespace jix {

JixBadgeWidget::JixBadgeWidget() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 5) {
  set_valign(Gtk::Align::CENTER);
  set_halign(Gtk::Align::START);
  gtk::hideFromAccessibility(icon_);
  append(icon_);
  append(title_);
}

void JixBadgeWidget::render(const JixBadge& badge) {
  // The whole class list is replaced, so the base class goes in with the tint.
  gtk::setCssClasses(*this, {"jix-badge", JixTheme::tintClass(badge.tint)});
  icon_.set_visible(badge.icon.has_value());
  if (badge.icon) gtk::setSymbol(icon_, *badge.icon);
  title_.set_text(badge.title);
}

}  // namespace jix
