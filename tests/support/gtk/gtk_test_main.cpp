// Entry point of the GUI and engine test binaries: GTK is initialised only when tests run, so
// listing the tests needs no display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!testing::GTEST_FLAG(list_tests)) {
    if (!gtk_init_check()) {
      std::fputs("GUI tests need a display: run them under xvfb-run.\n", stderr);
      return 1;
    }
    // The C++ wrappers of GTK objects are registered here; without it gtkmm cannot wrap them.
    Gtk::init_gtkmm_internals();
  }
  return RUN_ALL_TESTS();
}
