#pragma once

#include <functional>
#include <string_view>

#include <gtkmm/box.h>
#include <gtkmm/switch.h>

namespace jix::strategy {

// A title beside a switch, laid out as `layout::switchRow` lays them out, and kept across renders.
class StrategySwitchRow : public Gtk::Box {
 public:
  StrategySwitchRow(std::string_view title, std::function<void(bool)> change, std::string_view id);
  // Shows `value`. A state set here is the model's own: it is not reported back as a change.
  void bind(bool value);

 private:
  Gtk::Switch toggle_;
  sigc::connection changed_;
};

}  // namespace jix::strategy
