/*
 * Implements StrategySegmented. The constructor makes one toggle per title and routes clicks to
 * the choose callback, and bind sets which toggle is on from an outside index. active_ is shared
 * between them: bind writes it, and each click reads it to tell a repeat click from a new choice.
 * keepLabelled makes a labelled picker only when its slot is empty and rebinds it on every call.
 */
#include "strategy/pages/strategy_segmented_widget.hpp"

#include "gtk/widget_support.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"

namespace jix::strategy {

StrategySegmented::StrategySegmented(const std::vector<std::string>& titles, std::function<void(std::size_t)> choose,
                                     std::string_view id)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 0), choose_(std::move(choose)) {
  add_css_class("linked");
  if (!id.empty()) set_name(gtk::toUstring(id));
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto* toggle = Gtk::make_managed<Gtk::ToggleButton>(gtk::toUstring(titles[i]));
    toggle->set_hexpand(true);
    // `i` is fixed for each toggle, while active_ is read at click time, so the check follows the
    // latest bind.
    toggle->signal_clicked().connect([this, toggle, i] {
      // A click on the active segment keeps it active; a click elsewhere chooses.
      if (active_ == i) {
        toggle->set_active(true);
        return;
      }
      choose_(i);
    });
    toggles_.push_back(toggle);
    append(*toggle);
  }
}

void StrategySegmented::bind(std::optional<std::size_t> active) {
  active_ = active;
  // Setting a toggle's state tells only its "toggled" handlers, which nobody connected: the
  // choice is heard on clicks alone.
  for (std::size_t i = 0; i < toggles_.size(); ++i) {
    // Comparing the optional with i is false for every toggle when active is empty, so then none
    // is on. A toggle is set only when its state differs.
    if (toggles_[i]->get_active() != (active == i)) toggles_[i]->set_active(active == i);
  }
}

Gtk::Box& StrategySegmented::labelled(std::string_view title, StrategySegmented& picker) {
  Gtk::Box& box = layout::column(6);
  box.append(layout::text(title, layout::Font::subheadline));
  box.append(picker);
  return box;
}

void StrategySegmented::keepLabelled(gtk::JixBoxOrder& order, Gtk::Box*& block, StrategySegmented*& picker,
                                     std::string_view title, const std::vector<std::string>& titles,
                                     std::function<void(std::size_t)> choose, std::optional<std::size_t> active,
                                     std::string_view id) {
  // The factory captures by reference and runs only when block is empty, so choose is moved and
  // picker assigned only then. Otherwise picker must still hold the picker made along with block.
  order.keep(block, [&]() -> Gtk::Box& {
    picker = Gtk::make_managed<StrategySegmented>(titles, std::move(choose), id);
    return labelled(title, *picker);
  });
  // Runs on every call, so a kept picker still follows the latest active index.
  picker->bind(active);
}

}  // namespace jix::strategy
