/*
 * Builds a game tile as a vertical box of three rows: the provider text with a checkmark, the game
 * logo, and the title with an optional selection text. Every part is repainted from one
 * JixGameSelectCard value. The constructor renders an empty card, so the tile has its classes and
 * size request before a page binds real data.
 */
#include "workspace/jix_game_select_card_widget.hpp"

#include <cmath>

#include "gtk/widget_support.hpp"

namespace jix {
namespace {

// Rounds a fractional size to the nearest whole pixel, halves away from zero, so 43.5 becomes 44
// and 43.4 becomes 43.
int points(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

JixGameSelectCardWidget::JixGameSelectCardWidget() : Gtk::Box(Gtk::Orientation::VERTICAL, 5) {
  set_halign(Gtk::Align::START);
  set_valign(Gtk::Align::START);

  provider_.add_css_class("provider");
  provider_.set_hexpand(true);
  provider_.set_xalign(0);
  checkmark_.add_css_class("checkmark");
  gtk::setSymbol(checkmark_, "checkmark.circle.fill");
  top_.append(provider_);
  top_.append(checkmark_);

  title_.add_css_class("title");
  title_.set_hexpand(true);
  title_.set_xalign(0);
  title_.set_ellipsize(Pango::EllipsizeMode::END);
  selection_.add_css_class("selection");
  bottom_.append(title_);
  bottom_.append(selection_);

  append(top_);
  append(logo_);
  append(bottom_);
  render({});
}

void JixGameSelectCardWidget::render(const JixGameSelectCard& card) {
  gtk::setCssClasses(*this, card.cssClasses());
  set_size_request(points(card.width()), points(card.height()));
  provider_.set_text(card.providerText());
  checkmark_.set_visible(card.showsCheckmark());
  logo_.setHeight(points(card.logoHeight()));
  logo_.render({.game = card.game});
  title_.set_text(card.titleText());
  const auto selection = card.selectionText();
  selection_.set_visible(selection.has_value());
  selection_.set_text(selection.value_or(""));
}

}  // namespace jix
