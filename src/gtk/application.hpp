#pragma once

namespace jix::gtk {

// Runs the single-instance GTK application with its one window; returns the process exit code.
int runApplication(int argc, char* argv[]);

}  // namespace jix::gtk
