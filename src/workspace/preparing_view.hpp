#pragma once

#include <functional>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "kit/jix_button_styles_widget.hpp"
#include "workspace/root_view_model.hpp"

namespace jix {

// The screen shown while the profile workspace is being prepared, or why it could not be.
class PreparingView : public Gtk::Box {
 public:
  explicit PreparingView(std::function<void()> retry);
  void render(const PreparingState& state);

 private:
  Gtk::Box progress_{Gtk::Orientation::VERTICAL, 14};
  Gtk::Spinner spinner_;
  Gtk::Label progressLabel_;
  Gtk::Box failure_{Gtk::Orientation::VERTICAL, 14};
  Gtk::Label headline_;
  Gtk::Label message_;
  JixActionButton retry_;
};

}  // namespace jix
