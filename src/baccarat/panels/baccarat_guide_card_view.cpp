/*
 * Shows the guide card in the full or compact layout chosen at construction. The strategy
 * dropdown, the manual bet controls and the expander with its content are members that are reused
 * across renders. Each render detaches them, clears the managed rows, and lets renderFull or
 * renderCompact rebuild the rows around them. updating_ is set for the whole render so that the
 * dropdown's selection signal raised while filling it is not passed on as pickStrategy. The
 * destructor detaches the by-value children before their managed parents go.
 */
#include "baccarat/panels/baccarat_guide_card_view.hpp"

#include <gtkmm/image.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/stringlist.h>

#include "baccarat/panels/baccarat_panel_parts_widget.hpp"
#include "gtk/widget_support.hpp"
#include "workspace/look/jix_badge_widget.hpp"
#include "workspace/look/jix_button_styles_widget.hpp"

namespace jix::baccarat {

namespace {

using Card = BaccaratGuideCardState;
using widgets::label;
using widgets::tint;

// A done step gets the accent tint and a filled check, and an open step gets the secondary style
// and an empty circle. The icon is hidden from accessibility because the title label carries the
// text. The inner box centres the icon and title within a chip that fills its share of the
// homogeneous row.
Gtk::Widget& stepChip(const BaccaratGuideStep& step) {
  auto* chip = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
  chip->add_css_class("jix-baccarat-guide-step");
  chip->add_css_class(step.done ? tint(JixColourKey::accent) : "jix-secondary");
  chip->set_hexpand(true);
  chip->set_halign(Gtk::Align::FILL);
  auto* image = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*image, step.done ? "checkmark.circle.fill" : "circle");
  gtk::hideFromAccessibility(*image);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
  inner->set_halign(Gtk::Align::CENTER);
  inner->set_hexpand(true);
  inner->append(*image);
  inner->append(label(step.title, {}, false));
  chip->append(*inner);
  return *chip;
}

// A GTK widget can have only one parent, so the reused members must be taken out before they are
// appended to new rows. Only a Gtk::Box parent is handled; an unparented widget is left alone.
void detach(Gtk::Widget& widget) {
  if (auto* parent = dynamic_cast<Gtk::Box*>(widget.get_parent())) parent->remove(widget);
}

}  // namespace

// The layout sets the content spacing to 12 or 8 and the margin to 14 or 10. The manual bet
// controls are built on the store.
BaccaratGuideCard::BaccaratGuideCard(BaccaratStore& store, Actions actions, BaccaratGuideLayout layout)
    : JixPanelWidget(Gtk::Orientation::VERTICAL, 0),
      actions_(std::move(actions)),
      layout_(layout),
      content_(Gtk::Orientation::VERTICAL, layout == BaccaratGuideLayout::full ? 12 : 8),
      manualBet_(store) {
  set_name(Card::kId);
  JixPanelWidget::render({.tint = JixColourKey::accent, .highlighted = false});
  content_.set_margin(layout == BaccaratGuideLayout::full ? 14 : 10);
  append(content_);
  strategy_.set_name(Card::kStrategyId);
  strategy_.set_size_request(-1, 44);
  gtk::setAccessibleLabel(strategy_, Card::kStrategyTitle);
  // Changes are ignored during a render and for an index past strategies_, which includes GTK's
  // invalid position when nothing is selected. Otherwise the index is mapped through strategies_,
  // which showStrategies fills.
  strategy_.property_selected().signal_changed().connect([this] {
    const guint index = strategy_.get_selected();
    if (updating_ || index >= strategies_.size()) return;
    actions_.pickStrategy(strategies_.at(index));
  });
  // The group starts closed with every new card and is never stored.
  details_.set_name(Card::kDetailsId);
  // Only the title and its arrow take the accent; the group's content keeps its own colours.
  details_.set_label_widget(label(Card::kDetailsTitle, {"caption", tint(JixColourKey::accent)}, false));
  details_.add_css_class("jix-baccarat-guide-details");
  details_.set_expanded(false);
  detailsContent_.set_margin_top(6);
  details_.set_child(detailsContent_);
}

BaccaratGuideCard::~BaccaratGuideCard() {
  // The by-value children leave the managed rows before both go.
  detach(strategy_);
  detach(manualBet_);
  // details_ is only placed in content_ by the compact layout, so its parent is checked before
  // removing it. Unsetting the child then frees detailsContent_ from the expander.
  if (details_.get_parent() == &content_) content_.remove(details_);
  details_.unset_child();
}

// The buttons come in the order "find table" first, then plan. Each lambda holds a pointer to the
// std::function member, so a click calls whatever actions_ holds at that moment. This relies on
// the buttons living inside this card.
Gtk::Widget& BaccaratGuideCard::linkButtons(const char* planTitle, int spacing) {
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, spacing);
  for (const auto& [title, action] :
       {std::pair{Card::kFindTable, &actions_.openRadar}, std::pair{planTitle, &actions_.openPlan}}) {
    auto* button = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
    button->set_label(gtk::toUstring(title));
    std::function<void()>* target = action;
    button->signal_clicked().connect([target] { (*target)(); });
    buttons->append(*button);
  }
  return *buttons;
}

void BaccaratGuideCard::render(const BaccaratGuideCardState& state) {
  // When the state is equal, the manual bet controls are not re-rendered either.
  if (shown_ == state) return;
  shown_ = state;
  updating_ = true;
  // The reused widgets must leave their old rows before clearing, or the clear would take them
  // with the rows.
  detach(strategy_);
  detach(manualBet_);
  if (details_.get_parent() == &content_) content_.remove(details_);
  widgets::clear(content_);
  widgets::clear(detailsContent_);
  // The dropdown is refilled only when the picker shows; otherwise strategies_ keeps its earlier
  // list.
  if (state.showsStrategyPicker) {
    widgets::showStrategies(strategy_, strategies_, state.strategies, state.selectedStrategy);
  }
  // The manual bet controls are rendered the same way in both layouts, before the layout-specific
  // rows are built.
  manualBet_.render(state.manualBet);
  if (layout_ == BaccaratGuideLayout::full) {
    renderFull(state);
  } else {
    renderCompact(state);
  }
  // The flag is reset only after both layouts have finished, which covers any selection signal
  // raised during the rebuild.
  updating_ = false;
}

void BaccaratGuideCard::renderFull(const BaccaratGuideCardState& state) {
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  header->append(widgets::iconLabel("scope", Card::kTitle, {"headline"}));
  auto* badge = Gtk::make_managed<JixBadgeWidget>();
  badge->render({.title = state.watchChip, .tint = state.watchColour});
  badge->set_valign(Gtk::Align::CENTER);
  header->append(*badge);
  content_.append(*header);

  auto* steps = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  steps->set_homogeneous(true);
  for (const BaccaratGuideStep& step : state.steps) steps->append(stepChip(step));
  content_.append(*steps);

  auto* tableRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  tableRow->append(label(state.tableLine, {"jix-baccarat-table-title"}, false));
  tableRow->append(widgets::spacer());
  auto& strategyTitle = label(state.strategyTitle, {"subheadline", "bold", tint(JixColourKey::blue)}, false);
  strategyTitle.set_valign(Gtk::Align::CENTER);
  tableRow->append(strategyTitle);
  content_.append(*tableRow);

  // A reason replaces the whole hint block: the fixed side, the status, the stake, the entry
  // reason, the round line and the optional notes.
  if (state.reason) {
    content_.append(label(*state.reason, {"subheadline", "jix-secondary"}));
  } else {
    auto* hint = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto* left = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
    left->append(label(Card::kFixedTitle, {"caption", "jix-secondary"}, false));
    left->append(label(state.side, {"jix-baccarat-guide-side", tint(state.sideColour)}, false));
    hint->append(*left);
    hint->append(widgets::spacer());
    auto* right = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    right->set_valign(Gtk::Align::CENTER);
    auto& status = label(state.status, {"subheadline", "bold", tint(JixColourKey::gold)}, false);
    status.set_halign(Gtk::Align::END);
    auto& stake = label(state.stakeLine, {"subheadline", "bold", "mono"}, false);
    stake.set_halign(Gtk::Align::END);
    right->append(status);
    right->append(stake);
    hint->append(*right);
    content_.append(*hint);
    content_.append(label(state.entryReason, {"subheadline"}));
    content_.append(label(state.roundLine, {"caption", "mono", "jix-secondary"}));
    if (state.showsKeptHint) content_.append(label(Card::kKeptHint, {"caption", tint(JixColourKey::gold)}));
    if (state.showsPausedNote) content_.append(label(Card::kPausedNote, {"caption", "jix-secondary"}));
  }

  if (state.showsStrategyPicker) content_.append(strategy_);

  if (state.startTitle) {
    auto* start = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{});
    start->set_label(gtk::toUstring(*state.startTitle));
    start->set_name(Card::kStartId);
    start->set_size_request(-1, 48);
    start->set_sensitive(state.startEnabled);
    // Pressing start calls beginObservation directly, and the button is greyed out when the state
    // disables it.
    start->signal_clicked().connect(actions_.beginObservation);
    content_.append(*start);
  }

  if (state.progressLeft) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->append(label(*state.progressLeft, {"caption", "mono"}, false));
    row->append(widgets::spacer());
    row->append(label(state.progressRight, {"caption", "mono"}, false));
    content_.append(*row);
    auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
    // The progress bar takes the state's fraction as it is, so the model must give a value from 0
    // to 1.
    bar->set_fraction(state.progress);
    bar->add_css_class(tint(JixColourKey::accent));
    content_.append(*bar);
    content_.append(label(state.adviceDetail, {"caption", "bold", tint(JixColourKey::gold)}));
  }

  content_.append(manualBet_);
  content_.append(linkButtons(Card::kOpenPlan, 10));
  content_.append(label(Card::kFootnote, {"caption", "jix-secondary"}));
}

void BaccaratGuideCard::renderCompact(const BaccaratGuideCardState& state) {
  // This keeps a label to at most two lines and ellipsizes the end of any text beyond that.
  const auto twoLines = [](Gtk::Label& text) -> Gtk::Label& {
    text.set_lines(2);
    text.set_ellipsize(Pango::EllipsizeMode::END);
    return text;
  };

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  header->append(label(state.compactHeader, {"subheadline", "bold"}, false));
  header->append(widgets::spacer());
  header->append(label(state.watchChip, {"caption", "bold", tint(state.watchColour)}, false));
  content_.append(*header);

  if (state.hasEntry) {
    auto* hint = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 14);
    auto& side = label(state.side, {"jix-baccarat-guide-side", "compact", tint(state.sideColour)}, false);
    side.set_valign(Gtk::Align::CENTER);
    hint->append(side);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    texts->set_valign(Gtk::Align::CENTER);
    texts->append(label(state.status, {"caption", "bold", tint(JixColourKey::gold)}, false));
    texts->append(label(state.compactStakeLine, {"caption", "bold", "mono"}, false));
    hint->append(*texts);
    hint->append(widgets::spacer());
    content_.append(*hint);
    content_.append(twoLines(label(state.entryReason, {"caption", "jix-secondary"})));
  } else {
    // Without a reason, the label is shown empty so the row is still there.
    content_.append(twoLines(label(state.reason.value_or(""), {"caption", "jix-secondary"})));
    if (state.compactStartTitle) {
      auto* start = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.compact = true});
      start->set_label(gtk::toUstring(*state.compactStartTitle));
      start->set_name(Card::kStartId);
      start->set_sensitive(state.startEnabled);
      start->signal_clicked().connect(actions_.beginObservation);
      content_.append(*start);
    }
  }

  content_.append(manualBet_);

  // In the compact layout the picker lives inside the collapsed group rather than in the main
  // rows.
  if (state.showsStrategyPicker) detailsContent_.append(strategy_);
  if (state.hasEntry) {
    detailsContent_.append(label(state.compactRoundLine, {"caption", "mono"}));
    detailsContent_.append(label(state.entryReason, {"caption"}));
    if (state.showsKeptHint) {
      detailsContent_.append(label(Card::kKeptHint, {"caption", tint(JixColourKey::gold)}));
    }
  }
  if (state.progressLeft) detailsContent_.append(label(state.adviceDetail, {"caption", tint(JixColourKey::gold)}));
  detailsContent_.append(linkButtons(Card::kCompactOpenPlan, 8));
  detailsContent_.append(label(Card::kCompactFootnote, {"caption", "jix-secondary"}));
  // The expander itself is reused, so whether the group is open or closed survives every render
  // after the card is built.
  content_.append(details_);
}

}  // namespace jix::baccarat
