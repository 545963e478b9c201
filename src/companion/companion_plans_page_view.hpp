#pragma once

#include <functional>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/label.h>
#include <gtkmm/stringlist.h>

#include "companion/companion_plans_page_model.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "platform/scheduler.hpp"
#include "strategy/pages/strategy_status_card_view.hpp"

namespace jix::slots {

struct CompanionPlansPageActions {
  std::function<void(int)> selectPlan = [](int) {};
  std::function<void()> openSimulation = [] {};
  std::function<void()> openPlans = [] {};
};

// The dock's plans page; each control calls one action.
class CompanionPlansPage : public Gtk::Box {
 public:
  CompanionPlansPage(strategy::JixStrategyStore& strategies, platform::Scheduler& scheduler,
                     CompanionPlansPageActions actions);
  // `place` is the room of the game in view, shown on the running plan's status card.
  void render(const CompanionPlansPageState& state, const std::optional<std::string>& place);

 private:
  CompanionPlansPageActions actions_;
  bool rendering_ = false;
  Gtk::Box legacy_{Gtk::Orientation::VERTICAL, 12};
  Gtk::Label pickerTitle_;
  Gtk::DropDown picker_;
  Gtk::Button simulation_;
  strategy::StrategyStatusCard statusCard_;
  Gtk::Label planLine_;
  Gtk::Label prompt_;
  JixActionButton library_{{.tint = JixColourKey::violet, .prominent = true, .compact = true}};
};

}  // namespace jix::slots
