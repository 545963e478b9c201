/*
 * A GTK view of the dock records page: an unresolved notice, then a list holding two trace slots,
 * the round cards and an empty label. render() shows or hides these parts from the state. It
 * rebuilds the cards only when their contents changed, reusing existing Card widgets through
 * JixBoxOrder::rows and rebinding them. Each Card builds its button contents once, and its bind()
 * adds or drops the rows that appear only while the card is open. A tap passes the round's id to
 * toggle(), which flips selected_ and fires selectionChanged_.
 */
#include "companion/jix_visual_round_history_view.hpp"

#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include "gtk/jix_box_order.hpp"
#include "gtk/jix_first_fitting_form.hpp"
#include "gtk/jix_fitted_label.hpp"
#include "gtk/widget_support.hpp"

namespace jix::slots {

namespace {

// Amounts may shrink to 60% of their size, and the narrow title's serial to 75%, before either is
// cut.
constexpr double kAmountMinimumScale = 0.6;
constexpr double kSerialMinimumScale = 0.75;

// The label is created managed, so the container it is appended to owns it.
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

Gtk::Box* spacer() {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_hexpand(true);
  // Expands to push later children to the row's end, while keeping at least 4 pixels between the
  // neighbours.
  box->set_size_request(4, -1);
  return box;
}

Gtk::Image* image(std::string_view symbol, const char* css) {
  auto* result = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*result, symbol);
  result->add_css_class(css);
  return result;
}

}  // namespace

// One round's card: a button with its title, time and net result that opens to the amounts.
class JixVisualRoundHistory::Card : public Gtk::Box {
 public:
  // Builds the parts every card has: icon, title column, time line, chevron and net figure. The
  // bind() call at the end fills them and adds the rows that appear only while the card is open.
  Card(const JixRoundCard& card, std::function<void(const std::string&)> onToggle)
      : Gtk::Box(Gtk::Orientation::VERTICAL, 10),
        button_(Gtk::make_managed<Gtk::Button>()),
        titles_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3)),
        icon_(image(card.icon, "jix-tint-accent")),
        timeLine_(label(card.timeLine, {"caption", "jix-secondary"})),
        chevron_(image("chevron.down", "jix-secondary")),
        net_(fitted(card.net, kAmountMinimumScale, {"jix-round-net"})) {
    add_css_class("jix-round-card");
    button_->add_css_class("flat");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    auto* top = row(9);
    top->append(*icon_);
    titles_->append(*timeLine_);
    top->append(*titles_);
    top->append(*spacer());
    top->append(*chevron_);
    content->append(*top);
    auto* net = row(8);
    net->append(*label("淨結果", {"caption", "jix-secondary"}));
    net->append(*spacer());
    net->append(*net_);
    content->append(*net);
    button_->set_child(*content);
    button_->signal_clicked().connect(
        [this, onToggle = std::move(onToggle)] { onToggle(id_.substr(std::string_view("game-round-").size())); });
    append(*button_);
    bind(card);
  }

  void bind(const JixRoundCard& card) {
    id_ = card.id;
    button_->set_name(card.id);
    gtk::setSymbol(*icon_, card.icon);
    bindTitle(card);
    timeLine_->set_text(gtk::toUstring(card.timeLine));
    gtk::setSymbol(*chevron_, card.open ? "chevron.up" : "chevron.down");
    net_->setText(card.net);
    gtk::setCssClasses(net_->label(), {"jix-round-net", JixTheme::tintClass(card.netColour)});
    // Orders the card's children after the button. Every open-only row is dropped here or kept
    // below, so a closed card shows only its button.
    gtk::JixBoxOrder order(*this, *button_);
    if (!card.open) {
      order.drop(amounts_);
      order.drop(after_);
      order.drop(room_);
      order.drop(serialNote_);
      return;
    }
    // cost_ and payout_ are assigned only inside this factory, so they are set through keep before
    // the setText calls below read them.
    order.keep(amounts_, [this]() -> Gtk::Box& {
      auto* amounts = row(8);
      // Homogeneous, so the cost and payout columns get equal widths.
      amounts->set_homogeneous(true);
      // Both amount columns are built the same way. Each pointer receives its figure so that bind
      // can set its text afterwards.
      for (auto [title, figure] : {std::pair{"投入", &cost_}, std::pair{"派彩", &payout_}}) {
        auto* number = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
        number->append(*label(title, {"caption", "jix-secondary"}));
        *figure = fitted("", kAmountMinimumScale, {"jix-round-amount"});
        number->append(**figure);
        amounts->append(*number);
      }
      return *amounts;
    });
    cost_->setText(card.cost);
    payout_->setText(card.payout);
    order.keep(after_, [this]() -> Gtk::Box& {
      auto* after = row(8);
      after->append(*label("結算餘額", {"caption", "jix-secondary"}));
      after->append(*spacer());
      afterFigure_ = fitted("", kAmountMinimumScale, {"jix-round-amount"});
      after->append(*afterFigure_);
      return *after;
    });
    afterFigure_->setText(card.after);
    // The room and serial-note rows are optional: a row is kept only when the card has that text,
    // and is dropped otherwise.
    for (auto [slot, text] : {std::pair{&room_, &card.room}, std::pair{&serialNote_, &card.serialNote}}) {
      if (!*text) {
        order.drop(*slot);
        continue;
      }
      order.keep(*slot, []() -> Gtk::Label& { return *label("", {"caption", "jix-secondary"}); });
      (*slot)->set_text(gtk::toUstring(**text));
    }
  }

 private:
  // An RSG round's title is the first of two forms that fits: "局號 #S" on one line, or the word
  // above "#S" when the card is narrow, where "#S" still shrinks before it loses its first digits.
  void bindTitle(const JixRoundCard& card) {
    gtk::JixBoxOrder order(*titles_);
    const bool twoForms = card.titleWord.has_value();
    // titleWord_ is non-null only for the two-form widget. When the card's kind of title differs
    // from the one built, the old widget is dropped so keep builds the right kind.
    if (title_ != nullptr && twoForms != (titleWord_ != nullptr)) order.drop(title_);
    order.keep(title_, [&]() -> Gtk::Widget& {
      oneLine_ = label("", {"jix-round-title"});
      oneLine_->set_wrap(false);
      // Stays null for the one-line form; this is how the check above tells which kind was built.
      titleWord_ = nullptr;
      if (!twoForms) return *oneLine_;
      auto* forms = Gtk::make_managed<JixFirstFittingForm>();
      forms->addForm(*oneLine_);
      auto* stacked = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 1);
      titleWord_ = label("", {"jix-round-title-word"});
      stacked->append(*titleWord_);
      serial_ = fitted("", kSerialMinimumScale, {"jix-round-title"});
      serial_->label().set_ellipsize(Pango::EllipsizeMode::START);
      stacked->append(*serial_);
      forms->addForm(*stacked);
      return *forms;
    });
    // The one-line label is filled in both cases, since it is also the first form tried when there
    // are two forms.
    oneLine_->set_text(gtk::toUstring(card.title));
    if (twoForms) {
      titleWord_->set_text(gtk::toUstring(*card.titleWord));
      serial_->setText(card.titleSerial);
    }
  }

  std::string id_;
  Gtk::Button* button_;
  Gtk::Box* titles_;
  Gtk::Image* icon_;
  Gtk::Widget* title_ = nullptr;
  Gtk::Label* oneLine_ = nullptr;
  Gtk::Label* titleWord_ = nullptr;
  JixFittedLabel* serial_ = nullptr;
  Gtk::Label* timeLine_;
  Gtk::Image* chevron_;
  JixFittedLabel* net_;
  Gtk::Box* amounts_ = nullptr;
  JixFittedLabel* cost_ = nullptr;
  JixFittedLabel* payout_ = nullptr;
  Gtk::Box* after_ = nullptr;
  JixFittedLabel* afterFigure_ = nullptr;
  Gtk::Label* room_ = nullptr;
  Gtk::Label* serialNote_ = nullptr;
};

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
  incomplete_.set_text(gtk::toUstring(state.incomplete.value_or("")));
  traceAbove_.set_visible(state.traceAbove);
  traceBelow_.set_visible(state.traceBelow);
  // Only a visible trace slot is rendered; a hidden one keeps whatever it last showed.
  if (state.traceAbove) traceAbove_.render(trace);
  if (state.traceBelow) traceBelow_.render(trace);
  empty_.set_visible(state.cards.empty());
  // Up to a hundred cards, bound again only when their contents changed, not on every tick.
  if (!shown_ || shown_->cards != state.cards) {
    // Passes a factory for new Card widgets and a binder for reused ones. Every new card reports
    // its taps to toggle().
    gtk::JixBoxOrder order(cards_);
    order.rows(
        shownCards_, state.cards,
        [this](const JixRoundCard& card) -> Card& {
          return *Gtk::make_managed<Card>(card, [this](const std::string& id) { toggle(id); });
        },
        [](Card& shown, const JixRoundCard& card) { shown.bind(card); });
  }
  // Stored after the comparison, so the next render compares against this state.
  shown_ = state;
}

void JixVisualRoundHistory::toggle(const std::string& id) {
  // Tapping the selected round clears the selection, and any other id replaces it, so at most one
  // round is selected.
  selected_ = selected_ == id ? std::nullopt : std::optional<std::string>(id);
  selectionChanged_();
}

}  // namespace jix::slots
