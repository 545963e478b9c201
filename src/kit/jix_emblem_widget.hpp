#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/overlay.h>

#include "kit/jix_emblem.hpp"

namespace jix {

// The emblem's rounded square, ring, arc and dot are painted from its geometry; the symbol on top
// is the icon theme's.
class JixEmblemWidget : public Gtk::Overlay {
 public:
  JixEmblemWidget();
  void render(const JixEmblem& emblem);

 private:
  void paint(const Cairo::RefPtr<Cairo::Context>& cairo) const;

  JixEmblem emblem_;
  Gtk::DrawingArea layers_;
  Gtk::Image icon_;
};

}  // namespace jix
