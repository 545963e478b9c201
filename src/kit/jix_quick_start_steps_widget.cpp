/*
 * Builds a fixed row of three step boxes with chevrons between them once. render then rewrites the
 * labels, the highlight and the spoken label from a JixQuickStartSteps value.
 */
#include "kit/jix_quick_start_steps_widget.hpp"

#include "gtk/widget_support.hpp"

namespace jix {
namespace {

// A flexible space between two steps.
Gtk::Widget& spacer() {
  // make_managed hands the spacer to the box it is appended to, which then owns it.
  auto* space = Gtk::make_managed<Gtk::Box>();
  space->set_hexpand(true);
  return *space;
}

}  // namespace

JixQuickStartStepsWidget::JixQuickStartStepsWidget() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6) {
  add_css_class("jix-quick-start");
  set_name(std::string(JixQuickStartSteps::kAccessibilityId));
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    StepRow& step = steps_[i];
    step.number.add_css_class("number");
    step.title.add_css_class("title");
    step.box.append(step.number);
    step.box.append(step.title);
    step.box.set_valign(Gtk::Align::CENTER);
    gtk::hideFromAccessibility(step.box);
    append(step.box);
    // Only the first two steps get a chevron, giving step, spacer, chevron, spacer, step and so
    // on, with nothing after the third.
    if (i < chevrons_.size()) {
      gtk::setSymbol(chevrons_[i], "chevron.right");
      chevrons_[i].add_css_class("chevron");
      gtk::hideFromAccessibility(chevrons_[i]);
      append(spacer());
      append(chevrons_[i]);
      append(spacer());
    }
  }
  render({});
}

void JixQuickStartStepsWidget::render(const JixQuickStartSteps& steps) {
  const auto rows = steps.steps();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    StepRow& step = steps_[i];
    step.number.set_text(rows[i].number);
    step.title.set_text(gtk::toUstring(rows[i].title));
    // Replacing the whole class list drops a "current" class left from an earlier render.
    gtk::setCssClasses(
        step.box, rows[i].current ? std::vector<std::string>{"step", "current"} : std::vector<std::string>{"step"});
  }
  gtk::setAccessibleLabel(*this, steps.accessibilityLabel());
}

}  // namespace jix
