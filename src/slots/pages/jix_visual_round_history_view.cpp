/*
 * Builds the round-history panel, a vertical stack holding an orange incomplete-history notice,
 * trace widgets above and below the cards, an empty-state label and one card per round. render is
 * called with a fresh state each time. It sets each part's visibility and text, and it rebuilds
 * the card widgets only when the card list differs from the one last shown. Each card's header is
 * a flat button. A click toggles selected_ between that card's round id and none, then fires
 * selectionChanged_. Open cards also show cost, payout, balance and optional room and serial lines
 * below the button.
 */
#include "slots/pages/jix_visual_round_history_view.hpp"

#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include "gtk/jix_first_fitting_form.hpp"
#include "gtk/jix_fitted_label.hpp"
#include "gtk/widget_support.hpp"

namespace jix::slots {

namespace {

// Amounts may shrink to 60% of their natural size, and the title serial to 75%, before they are
// cut.
constexpr double kAmountMinimumScale = 0.6;
constexpr double kSerialMinimumScale = 0.75;

// Every plain text in a card goes through here, so it is left-aligned and wraps unless a caller
// turns wrapping off afterwards.
Gtk::Label* label(std::string_view text, std::initializer_list<const char*> classes) {
  auto* result = Gtk::make_managed<Gtk::Label>(gtk::toUstring(text));
  for (const char* css : classes) result->add_css_class(css);
  result->set_xalign(0);
  result->set_wrap(true);
  return result;
}

// A one-line figure that shrinks down to `minimumScale` of its size before it is cut.
JixFittedLabel* fitted(std::string_view text, double minimumScale, std::initializer_list<const char*> classes) {
  auto* result = Gtk::make_managed<JixFittedLabel>(minimumScale, text);
  for (const char* css : classes) result->label().add_css_class(css);
  return result;
}

Gtk::Box* row(int spacing) { return Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, spacing); }

// Takes up the free width of a row, pushing the widgets after it to the right edge; the 4-pixel
// request keeps a gap between neighbours even when the row is full.
Gtk::Box* spacer() {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_hexpand(true);
  box->set_size_request(4, -1);
  return box;
}

Gtk::Image* image(std::string_view symbol, const char* css) {
  auto* result = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*result, symbol);
  result->add_css_class(css);
  return result;
}

// An RSG round's title is the first of two forms that fits: "局號 #S" on one line, or the word
// above "#S" when the card is narrow, where "#S" still shrinks before it loses its first digits.
Gtk::Widget* roundTitle(const JixRoundCard& card) {
  // Wrapping is turned off so this form stays on one line.
  auto* oneLine = label(card.title, {"jix-round-title"});
  oneLine->set_wrap(false);
  // Without a separate title word there is no stacked form, so the one-line label is used alone,
  // with nothing to fall back to.
  if (!card.titleWord) return oneLine;
  auto* forms = Gtk::make_managed<JixFirstFittingForm>();
  forms->addForm(*oneLine);
  auto* stacked = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 1);
  stacked->append(*label(*card.titleWord, {"jix-round-title-word"}));
  auto* serial = fitted(card.titleSerial, kSerialMinimumScale, {"jix-round-title"});
  // Ellipsizing at the start drops the serial's leading digits and keeps its end visible once it
  // can shrink no further.
  serial->label().set_ellipsize(Pango::EllipsizeMode::START);
  stacked->append(*serial);
  forms->addForm(*stacked);
  return forms;
}

}  // namespace

JixVisualRoundHistory::JixVisualRoundHistory() : Gtk::Box(Gtk::Orientation::VERTICAL, 10) {
  incomplete_.set_name(JixVisualRoundHistoryState::kIncompleteId);
  incomplete_.add_css_class("subheadline");
  incomplete_.add_css_class("jix-tint-orange");
  incomplete_.set_xalign(0);
  incomplete_.set_wrap(true);
  append(incomplete_);
  list_.set_name(JixVisualRoundHistoryState::kId);
  list_.append(traceAbove_);
  list_.append(cards_);
  list_.append(traceBelow_);
  empty_.set_text(JixVisualRoundHistoryState::kEmptyText);
  empty_.add_css_class("subheadline");
  empty_.add_css_class("jix-secondary");
  empty_.set_margin_top(20);
  empty_.set_margin_bottom(20);
  empty_.set_xalign(0);
  list_.append(empty_);
  append(list_);
}

void JixVisualRoundHistory::render(const JixVisualRoundHistoryState& state, const JixSettledTraceState& trace) {
  incomplete_.set_visible(state.incomplete.has_value());
  // value_or gives the label some text even when the notice is hidden.
  incomplete_.set_text(gtk::toUstring(state.incomplete.value_or("")));
  traceAbove_.set_visible(state.traceAbove);
  traceBelow_.set_visible(state.traceBelow);
  // Each trace is rendered only while it is visible.
  if (state.traceAbove) traceAbove_.render(trace);
  if (state.traceBelow) traceBelow_.render(trace);
  empty_.set_visible(state.cards.empty());
  // Up to a hundred cards: rebuilt only when their contents changed, not on every tick.
  if (!shown_ || shown_->cards != state.cards) rebuildCards(state);
  // The whole state is kept, but only its cards are compared on the next render.
  shown_ = state;
}

void JixVisualRoundHistory::rebuildCards(const JixVisualRoundHistoryState& state) {
  while (auto* child = cards_.get_first_child()) cards_.remove(*child);
  for (const auto& card : state.cards) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
    column->add_css_class("jix-round-card");
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(card.id);
    button->add_css_class("flat");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    auto* top = row(9);
    top->append(*image(card.icon, "jix-tint-accent"));
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
    titles->append(*roundTitle(card));
    titles->append(*label(card.timeLine, {"caption", "jix-secondary"}));
    top->append(*titles);
    top->append(*spacer());
    top->append(*image(card.open ? "chevron.up" : "chevron.down", "jix-secondary"));
    content->append(*top);
    auto* net = row(8);
    net->append(*label("淨結果", {"caption", "jix-secondary"}));
    net->append(*spacer());
    net->append(*fitted(card.net, kAmountMinimumScale, {"jix-round-net", JixTheme::tintClass(card.netColour).c_str()}));
    content->append(*net);
    button->set_child(*content);
    // Only the length of "game-round-" is used: the first 11 characters are cut off, so
    // "game-round-42" yields "42".
    const std::string id = card.id.substr(std::string_view("game-round-").size());
    button->signal_clicked().connect([this, id] {
      // Clicking the selected card clears the selection, and clicking any other card selects it;
      // the id is captured by value because the card state does not outlive the rebuild.
      selected_ = selected_ == id ? std::nullopt : std::optional<std::string>(id);
      selectionChanged_();
    });
    column->append(*button);
    if (card.open) {
      auto* amounts = row(8);
      // Homogeneous so cost and payout get equal halves of the row.
      amounts->set_homogeneous(true);
      for (const auto& [title, value] : {std::pair{"投入", card.cost}, std::pair{"派彩", card.payout}}) {
        auto* number = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
        number->append(*label(title, {"caption", "jix-secondary"}));
        number->append(*fitted(value, kAmountMinimumScale, {"jix-round-amount"}));
        amounts->append(*number);
      }
      column->append(*amounts);
      auto* after = row(8);
      after->append(*label("結算餘額", {"caption", "jix-secondary"}));
      after->append(*spacer());
      after->append(*fitted(card.after, kAmountMinimumScale, {"jix-round-amount"}));
      column->append(*after);
      if (card.room) column->append(*label(*card.room, {"caption", "jix-secondary"}));
      if (card.serialNote) column->append(*label(*card.serialNote, {"caption", "jix-secondary"}));
    }
    cards_.append(*column);
  }
}

}  // namespace jix::slots
