/*
 * Declares the drawing widget for a `JixBaccaratReferenceBar`: `render` stores the bar and queues
 * a redraw, and `paint` draws the stored copy.
 */
#pragma once

#include <gtkmm/drawingarea.h>

#include "kit/jix_baccarat_reference_bar.hpp"

namespace jix {

class JixBaccaratReferenceBarWidget : public Gtk::DrawingArea {
 public:
  JixBaccaratReferenceBarWidget();
  void render(const JixBaccaratReferenceBar& bar);

 private:
  void paint(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const;

  JixBaccaratReferenceBar bar_;
};

}  // namespace jix
