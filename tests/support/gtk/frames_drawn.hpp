#pragma once

#include <gtkmm/window.h>

namespace jix::test {

// Runs the main loop for `milliseconds` and answers how many frames the window drew meanwhile;
// -1 when it has no frame clock (it was never shown). Anything that moves on screen (a spinner, a
// transition, a tick callback) has the window draw every frame; an idle window draws none.
int framesDrawnIn(Gtk::Window& window, int milliseconds);

}  // namespace jix::test
