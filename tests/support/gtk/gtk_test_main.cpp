// Entry point of the GUI and engine test binaries: GTK is initialised only when tests run, so
// listing the tests needs no display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A display that is named but did not answer is asked again a few times, each time from a fresh
// process: one Xvfb serves every test process of a parallel run, and on a loaded machine it has
// been seen to refuse a connection for a moment. GTK cannot be initialised twice in one process.
constexpr const char* kDisplayTries = "JIX_GUI_TEST_DISPLAY_TRIES";
constexpr int kMostDisplayTries = 5;

void tryAgainInAFreshProcess(const std::vector<char*>& originalArguments) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return;
  const char* tried = std::getenv(kDisplayTries);
  const int tries = tried == nullptr ? 0 : std::atoi(tried);
  if (tries >= kMostDisplayTries) return;
  g_usleep(200'000);
  setenv(kDisplayTries, std::to_string(tries + 1).c_str(), 1);
  execv("/proc/self/exe", originalArguments.data());
}

}  // namespace

int main(int argc, char** argv) {
  // GoogleTest takes its own flags out of argv; a second try must get them again.
  std::vector<char*> originalArguments(argv, argv + argc);
  originalArguments.push_back(nullptr);
  testing::InitGoogleTest(&argc, argv);
  if (!testing::GTEST_FLAG(list_tests)) {
    if (!gtk_init_check()) {
      tryAgainInAFreshProcess(originalArguments);
      std::fputs("GUI tests need a display: run them under xvfb-run.\n", stderr);
      return 1;
    }
    // The C++ wrappers of GTK objects are registered here; without it gtkmm cannot wrap them.
    Gtk::init_gtkmm_internals();
  }
  return RUN_ALL_TESTS();
}
