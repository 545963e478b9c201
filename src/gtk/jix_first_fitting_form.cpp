/*
 * Shows one of several forms, each a separate child. It measures every form's natural width and
 * shows the first that fits the allocated width. Only the chosen form is child-visible and
 * allocated, and measure_vfunc picks a form the same way, so the height asked for is that form's
 * height. The forms are unparented when GTK disposes of the container or when the C++ side is
 * destroyed.
 */
#include "gtk/jix_first_fitting_form.hpp"

#include <algorithm>
#include <limits>

namespace jix {

JixFirstFittingForm::JixFirstFittingForm() {
  set_overflow(Gtk::Overflow::HIDDEN);
  // A managed container is disposed by GTK before its C++ side goes: the forms leave it then.
  disposing_ = signal_destroy().connect([this] { clearForms(); });
}

JixFirstFittingForm::~JixFirstFittingForm() {
  disposing_.disconnect();
  clearForms();
}

void JixFirstFittingForm::addForm(Gtk::Widget& form) {
  form.set_parent(*this);
  // A form is child-visible only when its index equals chosen_, so before any allocation the first
  // form added is the one shown.
  form.set_child_visible(forms_.size() == chosen_);
  forms_.push_back(&form);
  queue_resize();
}

void JixFirstFittingForm::clearForms() {
  for (Gtk::Widget* form : forms_) form->unparent();
  forms_.clear();
  // Resetting to 0 lets the next first form added start out visible.
  chosen_ = 0;
}

std::size_t JixFirstFittingForm::choose(std::span<const int> naturalWidths, int width) {
  for (std::size_t index = 0; index < naturalWidths.size(); ++index) {
    if (naturalWidths[index] <= width) return index;
  }
  // Empty input gives 0. Widths {120, 80, 50} give index 1 at width 90 and index 2, the last, at
  // width 40.
  return naturalWidths.empty() ? 0 : naturalWidths.size() - 1;
}

std::size_t JixFirstFittingForm::formFor(int width) const {
  std::vector<int> widths;
  widths.reserve(forms_.size());
  for (const Gtk::Widget* form : forms_) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    form->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    widths.push_back(natural);
  }
  return choose(widths, width);
}

void JixFirstFittingForm::show(std::size_t index) {
  // chosen_ may be past the end after clearForms, hence the bounds checks before touching
  // visibility.
  if (index == chosen_) return;
  // Only the form on screen is drawn, picked and read out.
  if (chosen_ < forms_.size()) forms_[chosen_]->set_child_visible(false);
  chosen_ = index;
  if (chosen_ < forms_.size()) forms_[chosen_]->set_child_visible(true);
}

Gtk::SizeRequestMode JixFirstFittingForm::get_request_mode_vfunc() const {
  return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

void JixFirstFittingForm::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                        int& minimumBaseline, int& naturalBaseline) const {
  minimum = 0;
  natural = 0;
  minimumBaseline = -1;
  naturalBaseline = -1;
  if (forms_.empty()) return;
  int ignored = 0;
  if (orientation == Gtk::Orientation::HORIZONTAL) {
    // At the least the narrowest form; by preference the first.
    minimum = std::numeric_limits<int>::max();
    for (const Gtk::Widget* form : forms_) {
      int formMinimum = 0;
      int formNatural = 0;
      form->measure(orientation, -1, formMinimum, formNatural, ignored, ignored);
      minimum = std::min(minimum, formMinimum);
    }
    int firstMinimum = 0;
    // The natural width is the first form's, so a parent with room shows the widest form.
    forms_.front()->measure(orientation, -1, firstMinimum, natural, ignored, ignored);
    natural = std::max(natural, minimum);
    return;
  }
  // The height of the form that this width would show.
  const Gtk::Widget* form = forms_[forSize < 0 ? 0 : formFor(forSize)];
  form->measure(orientation, forSize, minimum, natural, ignored, ignored);
}

void JixFirstFittingForm::size_allocate_vfunc(int width, int height, int baseline) {
  if (forms_.empty()) return;
  show(formFor(width));
  // The chosen form takes the whole allocation, at the origin, with the parent's baseline.
  forms_[chosen_]->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
}

}  // namespace jix
