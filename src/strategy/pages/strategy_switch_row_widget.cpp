/*
 * Builds a labelled switch row that reports the user's toggles through the change callback, while
 * `bind` sets the switch from the model without firing that callback.
 */
#include "strategy/pages/strategy_switch_row_widget.hpp"

#include "gtk/widget_support.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"

namespace jix::strategy {

StrategySwitchRow::StrategySwitchRow(std::string_view title, std::function<void(bool)> change, std::string_view id)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8) {
  Gtk::Label& label = layout::text(title, layout::Font::body);
  label.set_hexpand(true);
  append(label);
  toggle_.set_valign(Gtk::Align::CENTER);
  if (!id.empty()) toggle_.set_name(gtk::toUstring(id));
  gtk::setAccessibleLabel(toggle_, title);
  changed_ = toggle_.property_active().signal_changed().connect(
      [this, change = std::move(change)] { change(toggle_.get_active()); });
  append(toggle_);
}

void StrategySwitchRow::bind(bool value) {
  if (toggle_.get_active() == value) return;
  // Blocking the connection stops the model's own value being reported back as a user change. The
  // early return above skips this when nothing differs.
  changed_.block();
  toggle_.set_active(value);
  changed_.unblock();
}

}  // namespace jix::strategy
