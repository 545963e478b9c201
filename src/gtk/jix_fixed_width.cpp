/*
 * Reserves a set width for one child. It asks for exactly that width, or the child's minimum when
 * that is larger, and reports the child's height for the width it will get. A missing or hidden
 * child still takes the width but asks for no height.
 */
#include "gtk/jix_fixed_width.hpp"

#include <algorithm>

namespace jix {

JixFixedWidth::JixFixedWidth(int width, Gtk::Widget& child) : width_(std::max(0, width)) { child.set_parent(*this); }

Gtk::SizeRequestMode JixFixedWidth::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void JixFixedWidth::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                  int& minimumBaseline, int& naturalBaseline) const {
  minimum = natural = 0;
  minimumBaseline = naturalBaseline = -1;
  const Gtk::Widget* child = get_first_child();
  if (child == nullptr || !child->get_visible()) {
    if (orientation == Gtk::Orientation::HORIZONTAL) minimum = natural = width_;
    return;
  }
  int childMinimum = 0;
  int childNatural = 0;
  int ignored = 0;
  child->measure(Gtk::Orientation::HORIZONTAL, -1, childMinimum, childNatural, ignored, ignored);
  // Never below what the child needs, or GTK would have to lay it out in less than its minimum.
  const int width = std::max(width_, childMinimum);
  if (orientation == Gtk::Orientation::HORIZONTAL) {
    minimum = natural = width;
    return;
  }
  // The height is measured at the reserved width when no width is given. Otherwise it uses the
  // given width, never narrower than the child's minimum.
  child->measure(Gtk::Orientation::VERTICAL, forSize < 0 ? width : std::max(forSize, childMinimum), minimum, natural,
                 minimumBaseline, naturalBaseline);
}

void JixFixedWidth::size_allocate_vfunc(int width, int height, int baseline) {
  if (Gtk::Widget* child = get_first_child(); child != nullptr && child->get_visible()) {
    // The child fills the whole allocation, which may be wider than the reserved width if the
    // parent gives more.
    child->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
  }
}

}  // namespace jix
