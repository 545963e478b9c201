#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "workspace/root_view_model.hpp"

namespace jix {

// The workspace's page navigation: one row per page, icons only while compact.
class WorkspaceSidebarView : public Gtk::Box {
 public:
  using Select = std::function<void(int page)>;

  explicit WorkspaceSidebarView(Select select);
  void render(const SidebarState& state);

 private:
  struct Row {
    Gtk::Button button;
    Gtk::Box label{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Image icon;
    Gtk::Label title;
    int page = 0;
  };

  Select select_;
  Gtk::Label heading_;
  std::vector<std::unique_ptr<Row>> rows_;
  Gtk::Box spacer_;
};

}  // namespace jix
