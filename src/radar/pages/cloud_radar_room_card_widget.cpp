/*
 * Keeps one room's card on the page and binds each new state of that room in place. The
 * constructor makes every part once and keeps pointers to them. Render compares the new state with
 * the one shown before, field by field, and writes only what differs; then `arrange` puts the
 * parts in order, leaving the gauge and the switch mark out when the state has none. A change of
 * return rate starts a count on the rate label from the figure shown before.
 */
#include "radar/pages/cloud_radar_room_card_widget.hpp"

#include <string>

#include "gtk/widget_support.hpp"
#include "radar/pages/cloud_radar_figures_widget.hpp"

namespace jix::radar {
namespace {

using namespace parts;

// Each frame writes the counted value through the page model's rate text. The callback holds the
// label by reference and runs on that same label's tick.
guint countReturn(JixFittedLabel& text, std::optional<double> from, std::optional<double> to) {
  return countUp(text, from, to, [&text](double value) { text.setText(CloudRadarPageModel::rateText(value)); });
}

}  // namespace

CloudRadarRoomCard::CloudRadarRoomCard(CloudRadarPageController& controller)
    : JixPanelWidget(Gtk::Orientation::VERTICAL, 0), controller_(controller) {
  // Only `inside_` joins the card here. The header, badge, figures and the rest are made now but
  // take their places in the first render's `arrange`.
  inside_ = &column(12);
  inside_->set_margin(18);
  append(*inside_);

  // The header and the figures each take the first of their arrangements that fits the card:
  // side by side, or stacked.
  auto& number = column(3);
  number.append(label("機台", {"jix-radar-size-12", "jix-radar-medium", "jix-secondary"}, false));
  numberText_ = &label("", {"jix-radar-number"}, false);
  number.append(*numberText_);
  // The card may show another room after a render; the button chooses the one shown now.
  choose_ = &actionButton("換到這台", std::nullopt, {.prominent = true, .compact = true}, [this] {
    // Before the first render `shown_` is empty, so a press does nothing.
    if (shown_) controller_.choose(shown_->number);
  });
  choose_->set_size_request(86, 44);
  header_ = &besideOrUnder(number, *choose_, {.besideSpacing = 8, .underSpacing = 10});
  recency_ = Gtk::make_managed<RecencyBadge>();

  auto& rate = column(4);
  rateText_ = &fittedLabel("", 0.7, {"jix-radar-return"});
  rate.append(*rateText_);
  returnCaption_ = &label("", {"caption", "jix-secondary"});
  rate.append(*returnCaption_);
  betText_ = &fittedLabel("", 0.7, {"jix-radar-bet"});
  figures_ =
      Gtk::make_managed<CloudRadarFiguresWidget>(rate, label("投注量", {"caption", "jix-secondary"}, false), *betText_);
  figures_->set_hexpand(true);

  other_ = &row(8);
  other_->add_css_class("jix-radar-comparison");
  otherTitle_ = &label("", {"jix-radar-size-13", "jix-radar-medium", "jix-secondary"}, false);
  otherTitle_->set_hexpand(true);
  other_->append(*otherTitle_);
  otherText_ = &fittedLabel("", 0.7);
  otherText_->set_margin_start(4);
  otherText_->set_valign(Gtk::Align::BASELINE);
  otherTitle_->set_valign(Gtk::Align::BASELINE);
  other_->append(*otherText_);

  reasons_ = &column(5);
  reasonList_ = Gtk::make_managed<ReasonList>();
  reasons_->append(*reasonList_);
  dataTime_ = &label("", {"jix-radar-size-12", "jix-secondary"});
}

void CloudRadarRoomCard::render(const CloudRadarRoomCardState& card) {
  const CloudRadarRoomCardState* shown = shown_ ? &*shown_ : nullptr;
  if (shown && *shown == card) return;
  // On the first render there is no shown state, so every field counts as changed and each part is
  // written.
  const auto changed = [shown, &card](auto field) { return !shown || shown->*field != card.*field; };
  using Card = CloudRadarRoomCardState;

  if (changed(&Card::highlighted)) {
    JixPanelWidget::render({.tint = JixColourKey::gold, .highlighted = card.highlighted});
  }
  if (changed(&Card::id)) set_name(card.id);
  if (changed(&Card::number)) {
    setText(*numberText_, "#" + card.number);
    gtk::setAccessibleLabel(*numberText_, "機台 #" + card.number);
    choose_->set_name("cloud-choose-" + card.number);
    rateText_->label().set_name("cloud-return-" + card.number);
    betText_->label().set_name("cloud-bet-" + card.number);
    other_->set_name("cloud-comparison-" + card.number);
    reasons_->set_name("cloud-reasons-" + card.number);
    mark_.set_name("cloud-candidate-saved-" + card.number);
  }
  if (changed(&Card::chooseTint)) choose_->setStyle({.tint = card.chooseTint, .prominent = true, .compact = true});
  // The button's sensitivity and the badge are handed the state on every render, not only on a
  // change.
  choose_->set_sensitive(card.chooseEnabled);
  recency_->render(card.recency);

  if (changed(&Card::returnText) || changed(&Card::percent)) {
    // A rate counts from the figure this card showed before; a count under way gives way.
    if (counting_ != 0) rateText_->remove_tick_callback(counting_);
    rateText_->setText(card.returnText);
    counting_ = countReturn(*rateText_, shown ? shown->percent : std::nullopt, card.percent);
  }
  setText(*returnCaption_, card.returnCaption);
  betText_->setText(card.betText);

  setText(*otherTitle_, card.otherTitle);
  otherText_->setText(card.otherText);
  gtk::setCssClasses(otherText_->label(),
                     {"jix-radar-other", card.otherMissing ? "jix-secondary" : "jix-tint-primary"});
  if (changed(&Card::otherTitle) || changed(&Card::otherText)) {
    gtk::setAccessibleLabel(*other_, card.otherTitle + " " + card.otherText);
  }

  // The gauge is bound only while a percent exists. Without one it keeps its last figure, but
  // `arrange` takes it off the card.
  if (card.percent && changed(&Card::percent)) gauge_.render({*card.percent});
  reasonList_->render(card.explanation);
  setText(*dataTime_, card.dataTime);
  if (card.switchMark) mark_.render(card.switchMark->symbol, card.switchMark->text, {"subheadline", "jix-tint-accent"});
  // The gauge and the mark are members held by value, so leaving the box does not lose them for a
  // later state that shows them again.
  arrange(*inside_, {{*header_},
                     {*recency_},
                     {*figures_},
                     {*other_},
                     {gauge_, card.percent.has_value()},
                     {*reasons_},
                     {*dataTime_},
                     {mark_, card.switchMark.has_value()}});
  // Stored last, so the next render compares against everything this one wrote.
  shown_ = card;
}

}  // namespace jix::radar
