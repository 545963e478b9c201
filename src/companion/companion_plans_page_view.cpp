/*
 * Builds the plans page once: a legacy block with the plan drop-down and the simulation button,
 * then the strategy status card, the plan line, the game prompt and the strategy library button.
 * render() shows either the legacy block or the rest, and each control calls one action.
 */
#include "companion/companion_plans_page_view.hpp"

#include <gtkmm/image.h>

#include "gtk/widget_support.hpp"

namespace jix::slots {

CompanionPlansPage::CompanionPlansPage(strategy::JixStrategyStore& strategies, platform::Scheduler& scheduler,
                                       CompanionPlansPageActions actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12), actions_(std::move(actions)), statusCard_(strategies, scheduler, true) {
  add_css_class("jix-plans-page");
  pickerTitle_.set_text(CompanionPlansPageState::kLegacyPickerTitle);
  pickerTitle_.set_xalign(0);
  pickerTitle_.add_css_class("headline");
  legacy_.append(pickerTitle_);
  picker_.set_name(CompanionPlansPageState::kLegacyPickerId);
  gtk::setAccessibleLabel(picker_, CompanionPlansPageState::kLegacyPickerTitle);
  picker_.set_size_request(-1, 44);
  // The rendering_ flag keeps the set_selected calls made inside render() from reaching selectPlan
  // as if the user had picked a plan.
  picker_.property_selected().signal_changed().connect([this] {
    if (!rendering_) actions_.selectPlan(static_cast<int>(picker_.get_selected()));
  });
  legacy_.append(picker_);
  simulation_.set_label(CompanionPlansPageState::kSimulationTitle);
  simulation_.set_size_request(-1, 44);
  simulation_.signal_clicked().connect([this] { actions_.openSimulation(); });
  legacy_.append(simulation_);
  append(legacy_);

  append(statusCard_);
  planLine_.add_css_class("headline");
  planLine_.set_xalign(0);
  planLine_.set_wrap(true);
  append(planLine_);
  prompt_.set_name(CompanionPlansPageState::kPromptId);
  prompt_.add_css_class("headline");
  prompt_.set_xalign(0);
  prompt_.set_wrap(true);
  append(prompt_);
  library_.set_name(CompanionPlansPageState::kLibraryId);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*icon, "bolt.shield.fill");
  content->append(*icon);
  content->append(*Gtk::make_managed<Gtk::Label>(CompanionPlansPageState::kLibraryTitle));
  content->set_halign(Gtk::Align::CENTER);
  library_.set_child(*content);
  library_.set_hexpand(true);
  library_.signal_clicked().connect([this] { actions_.openPlans(); });
  append(library_);
}

void CompanionPlansPage::render(const CompanionPlansPageState& state, const std::optional<std::string>& place) {
  rendering_ = true;
  legacy_.set_visible(state.legacy);
  if (state.legacy) {
    std::vector<Glib::ustring> titles;
    for (const auto& title : state.planTitles) titles.push_back(gtk::toUstring(title));
    // The string list is rebuilt only when there is no model yet or the number of titles differs;
    // when the count is the same, the existing list is kept.
    if (!picker_.get_model() || picker_.get_model()->get_n_items() != titles.size()) {
      picker_.set_model(Gtk::StringList::create(titles));
    }
    picker_.set_selected(static_cast<guint>(state.selectedPlan));
  }
  // The next line reads this visibility back, so the card is rendered only when it is shown.
  statusCard_.set_visible(!state.legacy && state.showsStatusCard);
  if (statusCard_.get_visible()) statusCard_.render(place);
  // The plan line appears only outside legacy mode, without the status card and with text from the
  // model, which the model gives only when no known game was detected.
  planLine_.set_visible(!state.legacy && !state.showsStatusCard && !state.planLine.empty());
  planLine_.set_text(gtk::toUstring(state.planLine));
  prompt_.set_visible(!state.legacy && state.prompt.has_value());
  prompt_.set_text(gtk::toUstring(state.prompt.value_or("")));
  library_.set_visible(!state.legacy);
  rendering_ = false;
}

}  // namespace jix::slots
