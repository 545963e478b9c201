#pragma once

namespace jix {

// Runs the single-instance GTK application with its one window; returns the process exit code.
int runApplication(int argc, char* argv[]);

}  // namespace jix
