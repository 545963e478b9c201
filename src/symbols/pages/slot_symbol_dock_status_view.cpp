/*
 * A dock widget that mirrors SlotSymbolDockStatusModel. The constructor builds a fixed tree made
 * of a status row, a sideways-scrolling chip strip and a latest-alert row. It then subscribes to
 * the store's changed signal and renders once. Each refresh asks the model for a new state and
 * applies it to the existing widgets, reusing chip widgets and adding or removing only the
 * difference in count. The store is held by reference, so it must outlive the view.
 */
#include "symbols/pages/slot_symbol_dock_status_view.hpp"

#include "gtk/widget_support.hpp"
#include "symbols/pages/slot_symbol_style_view.hpp"

namespace jix::symbols {

using view::styleLabel;
using view::Weight;

SlotSymbolDockStatusView::SlotSymbolDockStatusView(SlotSymbolStore& store, std::string game, bool compact,
                                                   std::function<void()> openPlans)
    : Gtk::Box(Gtk::Orientation::VERTICAL), store_(store), game_(std::move(game)), compact_(compact) {
  view::installStyle(*this);
  set_name(std::string(SlotSymbolDockStatusState::kId));
  add_css_class("jix-symbol-dock");
  gtk::hideFromAccessibility(icon_);
  headline_.set_xalign(0);
  headline_.set_wrap(true);
  detail_.set_xalign(0);
  detail_.set_ellipsize(Pango::EllipsizeMode::END);
  detail_.set_single_line_mode(true);
  column_.set_hexpand(true);
  column_.append(headline_);
  column_.append(detail_);
  gtk::setSymbol(settingsIcon_, "slider.horizontal.3");
  settingsIcon_.add_css_class("jix-tint-gold");
  settings_.set_child(settingsIcon_);
  settings_.add_css_class("jix-symbol-plain");
  settings_.set_size_request(44, 44);
  settings_.set_valign(Gtk::Align::CENTER);
  settings_.set_name(std::string(SlotSymbolDockStatusState::kSettingsId));
  gtk::setAccessibleLabel(settings_, SlotSymbolDockStatusState::kSettingsLabel);
  // The callback is moved into the handler and called only when it is non-empty, so a view built
  // without one has a settings button that does nothing.
  settings_.signal_clicked().connect([openPlans = std::move(openPlans)] {
    if (openPlans) openPlans();
  });
  status_.append(icon_);
  status_.append(column_);
  status_.append(settings_);
  // The chip strip scrolls sideways only and takes the chips' natural height, so more symbols make
  // it scroll rather than grow the dock taller.
  chipScroll_.set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::NEVER);
  chipScroll_.set_overlay_scrolling(true);
  chipScroll_.set_has_frame(false);
  chipScroll_.set_propagate_natural_height(true);
  chipScroll_.set_child(chips_);
  gtk::setSymbol(latestIcon_, "checkmark.circle.fill");
  latestIcon_.add_css_class("jix-tint-gold");
  gtk::hideFromAccessibility(latestIcon_);
  latestText_.set_xalign(0);
  latestText_.set_wrap(true);
  latest_.set_name(std::string(SlotSymbolDockStatusState::kLatestId));
  latest_.append(latestIcon_);
  latest_.append(latestText_);
  append(status_);
  append(chipScroll_);
  append(latest_);
  // The subscription is kept in connection_. The direct refresh that follows fills the view before
  // any change arrives.
  connection_ = store_.changed.connect([this] { refresh(); });
  refresh();
}

void SlotSymbolDockStatusView::refresh() {
  const auto state = SlotSymbolDockStatusModel::state(store_, game_, compact_);
  set_spacing(state.spacing);
  set_margin(state.padding);
  // The alert class is both added and removed because refresh runs again on every store change.
  if (state.tinted) {
    add_css_class("alert");
  } else {
    remove_css_class("alert");
  }
  gtk::setSymbol(icon_, state.icon);
  icon_.set_pixel_size(state.iconSize);
  icon_.set_valign(Gtk::Align::CENTER);
  gtk::setCssClasses(icon_, {state.iconColour == JixColourKey::gold ? "jix-tint-gold" : "jix-tint-accent"});
  headline_.set_text(gtk::toUstring(state.headline));
  styleLabel(headline_, state.headlineSize, Weight::bold);
  // When there is no detail the label is only hidden, and its old text stays until a later state
  // brings new detail.
  detail_.set_visible(state.detail.has_value());
  if (state.detail) {
    detail_.set_text(gtk::toUstring(*state.detail));
    styleLabel(detail_, 12, Weight::medium, &JixTheme::secondary);
  }

  // The compact state never has chips, so the strip is hidden there.
  chipScroll_.set_visible(!state.chips.empty());
  while (chipWidgets_.size() > state.chips.size()) {
    chips_.remove(chipWidgets_.back()->box);
    chipWidgets_.pop_back();
  }
  while (chipWidgets_.size() < state.chips.size()) {
    auto chip = std::make_unique<ChipWidgets>();
    chip->box.add_css_class("jix-symbol-chip");
    chip->art.set_size_request(44, 44);
    chip->text.set_valign(Gtk::Align::CENTER);
    chip->title.set_xalign(0);
    chip->count.set_xalign(0);
    chip->text.append(chip->title);
    chip->text.append(chip->count);
    chip->box.append(chip->art);
    chip->box.append(chip->text);
    chips_.append(chip->box);
    chipWidgets_.push_back(std::move(chip));
  }
  for (std::size_t i = 0; i < state.chips.size(); ++i) {
    const auto& model = state.chips[i];
    auto& chip = *chipWidgets_[i];
    // Each chip's art view rereads its file only when the icon path or the store's art revision
    // changes, so calling render on every refresh does not reread files.
    chip.art.render(store_, game_, model.id, model.variant, 44);
    chip.title.set_text(gtk::toUstring(model.title));
    styleLabel(chip.title, 13, Weight::semibold);
    chip.count.set_text(gtk::toUstring(model.countLine));
    styleLabel(chip.count, 21, Weight::bold, &JixTheme::gold);
    gtk::setAccessibleLabel(chip.box, model.title + " " + model.countLine);
  }
  // latest is set only in the full form, so the compact dock never shows this row.
  latest_.set_visible(state.latest.has_value());
  if (state.latest) {
    latestText_.set_text(gtk::toUstring(*state.latest));
    styleLabel(latestText_, 13, Weight::semibold, &JixTheme::gold);
  }
}

}  // namespace jix::symbols
