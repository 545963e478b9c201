#pragma once

#include <optional>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "strategy/pages/strategy_plan_model.hpp"

namespace jix::strategy {

// The baccarat plans' pace: one button per pace, the chosen one highlighted, and the offer to
// apply a new pace to the running plan. Made once; a render moves the highlight and shows or
// hides the offer.
class StrategyPacePicker : public JixPanelWidget {
 public:
  explicit StrategyPacePicker(StrategyPlanModel& model);
  void bind();

 private:
  struct PaceButton {
    JixBaccaratPace pace;
    JixActionButton* button = nullptr;
  };

  StrategyPlanModel& model_;
  Gtk::Box* box_ = nullptr;
  Gtk::Label* current_ = nullptr;
  Gtk::Widget* buttonRow_ = nullptr;
  std::vector<PaceButton> buttons_;
  // The pace the buttons show; none before the first render.
  std::optional<JixBaccaratPace> shown_;
  Gtk::Button* apply_ = nullptr;
  Gtk::Label* applyNote_ = nullptr;
  Gtk::Label* chooseNote_ = nullptr;
  Gtk::Widget* footnote_ = nullptr;
};

}  // namespace jix::strategy
