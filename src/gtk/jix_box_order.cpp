/*
 * Walks a box's children in render order and inserts or moves a child only when it is not the one
 * expected next.
 */
#include "gtk/jix_box_order.hpp"

namespace jix::gtk {

void JixBoxOrder::place(Gtk::Widget& child) {
  // The child is already in place, so advancing both pointers is all that is needed and the box is
  // left untouched.
  if (&child == next_ && child.get_parent() == &box_) {
    last_ = &child;
    next_ = child.get_next_sibling();
    return;
  }
  if (child.get_parent() != &box_) {
    if (last_ == nullptr) {
      box_.insert_child_at_start(child);
    } else {
      box_.insert_child_after(child, *last_);
    }
  } else if (last_ == nullptr) {
    box_.reorder_child_at_start(child);
  } else {
    box_.reorder_child_after(child, *last_);
  }
  last_ = &child;
  next_ = child.get_next_sibling();
}

void JixBoxOrder::remove(Gtk::Widget& child) {
  if (&child == next_) next_ = child.get_next_sibling();
  box_.remove(child);
}

}  // namespace jix::gtk
