#pragma once

#include <glibmm/refptr.h>

#include <functional>
#include <memory>

#include "workspace/quit_watchdog.hpp"

namespace Gtk {
class Application;
}

namespace jix {

class ApplicationProcess;

// Runs the single-instance GTK application with its one window; returns the process exit code.
int runApplication(int argc, char* argv[]);

// The life of the application's one window over `application`: the style sheet at startup, the
// process that `makeProcess` builds at the first activation shown in the window, and at shutdown
// the quit that waits for its stores' files within `bounds`, calling `exit` when a bound passes.
// runApplication gives it the user's process and std::_Exit; tests, an application and a process
// of their own.
int runApplication(const Glib::RefPtr<Gtk::Application>& application,
                   const std::function<std::unique_ptr<ApplicationProcess>()>& makeProcess,
                   const QuitWatchdog::Bounds& bounds, const QuitWatchdog::Exit& exit, int argc, char* argv[]);

}  // namespace jix
