/*
 * Declares the header row, which owns its text column, both labels and its emblem as members and
 * is filled only through render.
 */
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "kit/jix_emblem_widget.hpp"
#include "kit/jix_module_header.hpp"

namespace jix {

class JixModuleHeaderWidget : public Gtk::Box {
 public:
  JixModuleHeaderWidget();
  void render(const JixModuleHeader& header);

 private:
  Gtk::Box texts_{Gtk::Orientation::VERTICAL, 7};
  Gtk::Label title_;
  Gtk::Label subtitle_;
  JixEmblemWidget emblem_;
};

}  // namespace jix
