/*
 * Builds the dock's stop button: a centred column with a stop symbol above a short label, a
 * minimum size of 52 by 44, an accessible label and a tooltip, and a click that calls the store's
 * stop.
 */
#include "strategy/pages/strategy_quick_stop_view.hpp"

#include "gtk/widget_support.hpp"
#include "kit/jix_button_styles.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"

namespace jix::strategy {

StrategyQuickStop::StrategyQuickStop(JixStrategyStore& store) {
  set_name(kId);
  gtk::setCssClasses(*this, JixIconButtonStyle{JixColourKey::pink}.cssClasses());
  Gtk::Box& content = layout::column(1);
  content.set_halign(Gtk::Align::CENTER);
  content.set_valign(Gtk::Align::CENTER);
  content.append(layout::symbol("stop.fill", std::nullopt, 13));
  Gtk::Label& label = layout::figure(kLabel, 8);
  // Ellipsizing is off so that the short label always shows in full.
  label.set_ellipsize(Pango::EllipsizeMode::NONE);
  label.set_xalign(0.5);
  content.append(label);
  set_child(content);
  set_size_request(52, 44);
  gtk::setAccessibleLabel(*this, kLabel);
  set_tooltip_text(kHint);
  // The lambda keeps a reference to the store, so the store must outlive this button.
  signal_clicked().connect([&store] { store.stop(); });
}

}  // namespace jix::strategy
