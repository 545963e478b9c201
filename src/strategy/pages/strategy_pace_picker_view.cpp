/*
 * Builds the baccarat pace panel once and refreshes it through `bind`. The constructor lays out a
 * heading with the current pace's summary, a row of equal-width buttons (one per entry of
 * `kAllBaccaratPaces`) and a footnote. Each button tells the model its pace. `bind` reads the
 * model's pace and restyles the buttons only when that pace differs from `shown_`. It then uses a
 * `JixBoxOrder` anchored after the button row to show either the apply button with its note or the
 * hint to choose a pace, depending on `paceApplyOffered()`.
 */
#include "strategy/pages/strategy_pace_picker_view.hpp"

#include "gtk/jix_box_order.hpp"
#include "gtk/widget_support.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"

namespace jix::strategy {

StrategyPacePicker::StrategyPacePicker(StrategyPlanModel& model) : model_(model) {
  render(JixPanel{JixColourKey::blue, false});
  set_name("baccarat-pace-picker");
  box_ = &layout::column(12);
  box_->set_margin(16);
  append(*box_);
  Gtk::Box& heading = layout::row(8);
  Gtk::Box& headingTitle = layout::symbolText("speedometer", "提示節奏", layout::Font::headline);
  headingTitle.set_hexpand(true);
  heading.append(headingTitle);
  current_ = &layout::text("", layout::Font::captionBold, JixColourKey::blue, 1);
  heading.append(*current_);
  box_->append(heading);
  Gtk::Box& buttons = layout::row(8);
  // Homogeneous spacing gives every pace button the same width, however long its title.
  buttons.set_homogeneous(true);
  for (const JixBaccaratPace pace : kAllBaccaratPaces) {
    auto* button = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{JixColourKey::blue, false, true});
    Gtk::Box& label = layout::column(5);
    label.set_halign(Gtk::Align::CENTER);
    Gtk::Label& name = layout::figure(title(pace), 14);
    name.set_xalign(0.5);
    label.append(name);
    // The caption under each title is the number of rounds that pace needs, for example "3 局" when
    // `confirmationCount` returns 3.
    Gtk::Label& count = layout::text(std::to_string(confirmationCount(pace)) + " 局", layout::Font::caption);
    count.set_xalign(0.5);
    label.append(count);
    button->set_child(label);
    button->set_size_request(-1, 60);
    button->set_name("baccarat-pace-" + std::string(rawValue(pace)));
    gtk::setAccessibleLabel(*button, std::string(title(pace)) + "，" + summary(pace));
    // The pace is captured by value, so each button sets its own pace even though the loop
    // variable changes.
    button->signal_clicked().connect([this, pace] { model_.setPace(pace); });
    buttons.append(*button);
    buttons_.push_back({pace, button});
  }
  box_->append(buttons);
  buttonRow_ = &buttons;
  footnote_ = &layout::text("提示更快；不代表勝率更高。", layout::Font::caption, JixColourKey::secondary);
  box_->append(*footnote_);
}

void StrategyPacePicker::bind() {
  const JixBaccaratPace current = model_.pace();
  // `shown_` is empty before the first call, so the first `bind` always styles the buttons and
  // fills the summary; later calls restyle only when the pace actually changed.
  if (shown_ != current) {
    layout::setText(*current_, summary(current));
    for (const PaceButton& entry : buttons_) {
      const bool chosen = entry.pace == current;
      entry.button->setStyle(JixActionButtonStyle{JixColourKey::blue, chosen, true});
      gtk::setAccessibleValue(*entry.button, chosen ? "已選擇" : "");
    }
    shown_ = current;
  }
  // The apply button and its notes are placed relative to the button row; `keep` receives a
  // builder for each widget and `drop` takes one away.
  gtk::JixBoxOrder order(*box_, *buttonRow_);
  if (model_.paceApplyOffered()) {
    order.drop(chooseNote_);
    order.keep(apply_, [this]() -> Gtk::Button& {
      return layout::actionButton("套用並重新觀察", "arrow.clockwise", {JixColourKey::blue, false, true},
                                  "baccarat-pace-apply", [this] { model_.applyPace(); });
    });
    // Sensitivity is re-read on every `bind`, because the settings can become invalid while the
    // offer stays open.
    apply_->set_sensitive(model_.validSettings());
    order.keep(applyNote_, []() -> Gtk::Label& {
      return layout::text("套用後從新的一段計分，歷史開牌保留。", layout::Font::caption, JixColourKey::secondary);
    });
  } else {
    order.drop(apply_);
    order.drop(applyNote_);
    order.keep(chooseNote_, []() -> Gtk::Label& {
      return layout::text("選好節奏，再啟用下方方案。", layout::Font::caption, JixColourKey::secondary);
    });
  }
}

}  // namespace jix::strategy
