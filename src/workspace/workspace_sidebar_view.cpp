#include "workspace/workspace_sidebar_view.hpp"

#include "gtk/widget_support.hpp"

namespace jix {

WorkspaceSidebarView::WorkspaceSidebarView(Select select)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12), select_(std::move(select)) {
  set_name(SidebarState::kId);
  add_css_class("jix-sidebar");
  // The rows' titles expand inside the sidebar; the sidebar itself keeps its fixed width.
  set_hexpand(false);
  heading_.set_text(SidebarState::kHeading);
  heading_.add_css_class("heading");
  heading_.set_xalign(0);
  append(heading_);
  spacer_.set_vexpand(true);
  append(spacer_);
}

void WorkspaceSidebarView::render(const SidebarState& state) {
  // The rows are made once: the page table does not change while the program runs.
  if (rows_.size() != state.rows.size()) {
    for (auto& row : rows_) remove(row->button);
    rows_.clear();
    for (const SidebarRowState& rowState : state.rows) {
      auto row = std::make_unique<Row>();
      row->page = rowState.page;
      row->button.set_name(rowState.id);
      row->button.add_css_class("jix-sidebar-row");
      row->icon.add_css_class("icon");
      gtk::setSymbol(row->icon, rowState.icon);
      row->title.set_text(gtk::toUstring(rowState.title));
      row->title.add_css_class("title");
      row->title.set_xalign(0);
      row->title.set_hexpand(true);
      row->label.append(row->icon);
      row->label.append(row->title);
      row->button.set_child(row->label);
      row->button.set_tooltip_text(gtk::toUstring(rowState.title));
      gtk::setAccessibleLabel(row->button, rowState.title);
      row->button.signal_clicked().connect([this, page = rowState.page] { select_(page); });
      Gtk::Widget& previous = rows_.empty() ? static_cast<Gtk::Widget&>(heading_) : rows_.back()->button;
      insert_child_after(row->button, previous);
      rows_.push_back(std::move(row));
    }
  }
  heading_.set_visible(state.showsHeading);
  set_size_request(state.width, -1);
  if (state.compact) {
    add_css_class("compact");
  } else {
    remove_css_class("compact");
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Row& row = *rows_[i];
    const SidebarRowState& rowState = state.rows[i];
    row.title.set_visible(!state.compact);
    row.label.set_halign(state.compact ? Gtk::Align::CENTER : Gtk::Align::FILL);
    if (rowState.selected) {
      row.button.add_css_class("selected");
      row.button.set_state_flags(Gtk::StateFlags::SELECTED, false);
    } else {
      row.button.remove_css_class("selected");
      row.button.unset_state_flags(Gtk::StateFlags::SELECTED);
    }
  }
}

}  // namespace jix
