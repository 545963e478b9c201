/*
 * Lays out a game tile as a vertical box: a top row with provider and checkmark, the logo, and a
 * bottom row with title and selection word. render fills each part from the JixGameSelectCard's
 * derived values.
 */
#include "kit/jix_game_select_card_widget.hpp"

#include <cmath>

#include "gtk/widget_support.hpp"

namespace jix {
namespace {

// Rounds to the nearest whole point, so 38.5 would become 39.
int points(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

void JixGameSelectCardWidget::Title::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum,
                                                   int& natural, int& minimumBaseline, int& naturalBaseline) const {
  JixFittedLabel::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
  // Only the horizontal natural width is pulled down to the minimum; vertical measures pass
  // through unchanged.
  if (orientation == Gtk::Orientation::HORIZONTAL) natural = minimum;
}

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

  // A long short title first shrinks to fit beside the selection word, and only then is cut.
  title_.label().add_css_class("title");
  title_.set_hexpand(true);
  selection_.add_css_class("selection");
  bottom_.append(title_);
  bottom_.append(selection_);

  append(top_);
  append(logo_);
  append(bottom_);
  // Rendering an empty card at construction gives the full-size 166 × 107 frame, no checkmark and
  // a hidden selection word.
  render({});
}

void JixGameSelectCardWidget::render(const JixGameSelectCard& card) {
  gtk::setCssClasses(*this, card.cssClasses());
  set_size_request(points(card.width()), points(card.height()));
  provider_.set_text(card.providerText());
  checkmark_.set_visible(card.showsCheckmark());
  logo_.setHeight(points(card.logoHeight()));
  // The logo gets the card's id, so an id the brand table lacks shows the placeholder symbol.
  logo_.render({.game = card.game});
  title_.setText(card.titleText());
  const auto selection = card.selectionText();
  selection_.set_visible(selection.has_value());
  // A hidden selection label is also emptied, so no old word remains behind it.
  selection_.set_text(selection.value_or(""));
}

}  // namespace jix
