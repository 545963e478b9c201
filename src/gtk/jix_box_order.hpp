#pragma once

#include <cstddef>
#include <vector>

#include <gtkmm/box.h>

namespace jix::gtk {

// Lays a box's children out in the order one render names them, touching only what moved: a
// child that is already in its place is left alone, so it keeps its focus, its scroll position
// and its allocation, and the box is not laid out again for nothing. A render creates a part only
// when it appears and removes it when it goes; every other part is bound to the new state in
// place. Parts made with `Gtk::make_managed` go with their removal; one held by value only leaves.
class JixBoxOrder {
 public:
  explicit JixBoxOrder(Gtk::Box& box) : box_(box), next_(box.get_first_child()) {}
  // An order that begins after `after`, a child of `box` that this render leaves where it is.
  JixBoxOrder(Gtk::Box& box, Gtk::Widget& after) : box_(box), last_(&after), next_(after.get_next_sibling()) {}

  // `child` comes next: inserted when it is new to the box, moved when it stands elsewhere.
  void place(Gtk::Widget& child);

  // The part in `slot`, made by `make()` (a managed widget) when the slot is empty, placed next.
  template <typename Part, typename Make>
  Part& keep(Part*& slot, Make&& make) {
    if (slot == nullptr) slot = &make();
    place(*slot);
    return *slot;
  }

  // Takes the part in `slot` out of the box and empties the slot.
  template <typename Part>
  void drop(Part*& slot) {
    if (slot == nullptr) return;
    remove(*slot);
    slot = nullptr;
  }

  // One row per state, in order: kept rows are bound with `bind(row, state)`, missing ones made
  // with `make(state)` (a managed widget shown with that state), and surplus ones removed.
  template <typename Row, typename State, typename Make, typename Bind>
  void rows(std::vector<Row*>& rows, const std::vector<State>& states, Make&& make, Bind&& bind) {
    for (std::size_t index = 0; index < states.size(); ++index) {
      if (index < rows.size()) {
        bind(*rows[index], states[index]);
      } else {
        rows.push_back(&make(states[index]));
      }
      place(*rows[index]);
    }
    while (rows.size() > states.size()) {
      remove(*rows.back());
      rows.pop_back();
    }
  }

 private:
  // Takes `child` out of the box. The child that is expected next never dangles: a widget made
  // later at the same address would otherwise pass for it.
  void remove(Gtk::Widget& child);

  Gtk::Box& box_;
  // The last child placed, and the child that stood after it when it was placed.
  Gtk::Widget* last_ = nullptr;
  Gtk::Widget* next_;
};

}  // namespace jix::gtk
