#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/togglebutton.h>

#include "gtk/jix_box_order.hpp"

namespace jix::strategy {

// A row of linked toggles of which one is active, laid out as `layout::segmented` lays it out. The
// row is kept across renders: `bind` moves the active segment, and a click asks which segment is
// active now, so a kept row never acts on the choice it was first made with.
class StrategySegmented : public Gtk::Box {
 public:
  StrategySegmented(const std::vector<std::string>& titles, std::function<void(std::size_t)> choose,
                    std::string_view id = {});
  void bind(std::optional<std::size_t> active);

  // `picker` under a title, as `layout::labelledSegmented` lays them out; the title column is returned.
  static Gtk::Box& labelled(std::string_view title, StrategySegmented& picker);
  // A labelled picker that comes and goes with its setting: the block in `block` (its picker in
  // `picker`) is made with `titles` and `choose` when the slot is empty, placed next in `order`
  // and bound to `active`.
  static void keepLabelled(gtk::JixBoxOrder& order, Gtk::Box*& block, StrategySegmented*& picker,
                           std::string_view title, const std::vector<std::string>& titles,
                           std::function<void(std::size_t)> choose, std::optional<std::size_t> active,
                           std::string_view id = {});

 private:
  std::vector<Gtk::ToggleButton*> toggles_;
  std::optional<std::size_t> active_;
  std::function<void(std::size_t)> choose_;
};

}  // namespace jix::strategy
