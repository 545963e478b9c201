#pragma once

#include <gtkmm/widget.h>

#include "gtk/jix_container_widget.hpp"

namespace jix {

// Holds one child at a fixed width, neither wider when the child's natural width is larger (a
// long text in it shrinks or is cut instead) nor narrower while the child can be laid out in it.
// A container such as a scrolling row gives every child its natural width; this is how a tile
// there keeps exactly its width.
class JixFixedWidth : public JixContainerWidget {
 public:
  JixFixedWidth(int width, Gtk::Widget& child);
  JixFixedWidth(const JixFixedWidth&) = delete;
  JixFixedWidth& operator=(const JixFixedWidth&) = delete;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  int width_;
};

}  // namespace jix
