/*
 * Counts the frames painted in a span of time by hooking the frame clock's after-paint signal and
 * spinning the default main context without blocking until the deadline.
 */
#include "support/gtk/frames_drawn.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>

namespace jix::test {

int framesDrawnIn(Gtk::Window& window, int milliseconds) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  if (clock == nullptr) return -1;
  int frames = 0;
  const gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }), &frames);
  auto context = Glib::MainContext::get_default();
  const gint64 end = g_get_monotonic_time() + milliseconds * 1000LL;
  while (g_get_monotonic_time() < end) context->iteration(false);
  // The handler points at the local counter, so it is removed before returning.
  g_signal_handler_disconnect(clock, handler);
  return frames;
}

}  // namespace jix::test
