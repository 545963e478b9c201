#pragma once

#include <optional>
#include <string>

namespace jix::test {

// True when a `node` executable is on the PATH. Tests that run page scripts skip without one.
bool nodeAvailable();

// Runs `program` as a node script file and returns what it wrote to standard output, or nothing
// when node exited with a failure or ran longer than 30 seconds; `diagnostics` then receives its
// standard error.
std::optional<std::string> runNode(const std::string& program, std::string* diagnostics = nullptr);

}  // namespace jix::test
