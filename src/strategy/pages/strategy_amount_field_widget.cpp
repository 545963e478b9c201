/*
 * Builds a titled number entry that passes each edit to the caller's callback, and lets a render
 * set the entry's text without that text being passed on. The constructor keeps the change
 * connection, and bind blocks it around its own set_text.
 */
#include "strategy/pages/strategy_amount_field_widget.hpp"

#include "gtk/widget_support.hpp"

namespace jix::strategy {

StrategyAmountField::StrategyAmountField(std::string_view title, std::string_view placeholder, std::string_view id,
                                         std::function<void(std::string)> change, layout::Font titleFont)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 6) {
  // A caption title is drawn in the secondary colour; any other font keeps the default colour.
  append(layout::text(title, titleFont,
                      titleFont == layout::Font::caption ? std::optional(JixColourKey::secondary) : std::nullopt));
  entry_.set_placeholder_text(gtk::toUstring(placeholder));
  entry_.set_input_purpose(Gtk::InputPurpose::NUMBER);
  entry_.set_size_request(-1, 44);
  if (!id.empty()) entry_.set_name(gtk::toUstring(id));
  gtk::setAccessibleLabel(entry_, title);
  // The lambda owns the moved callback and reads the entry's text as it stands at each change.
  changed_ = entry_.signal_changed().connect([this, change = std::move(change)] { change(entry_.get_text()); });
  append(entry_);
}

void StrategyAmountField::bind(std::string_view text) {
  if (entry_.get_text().raw() == text) return;
  changed_.block();
  entry_.set_text(gtk::toUstring(text));
  changed_.unblock();
}

}  // namespace jix::strategy
