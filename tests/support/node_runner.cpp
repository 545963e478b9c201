/*
 * Runs a JavaScript program under node for tests: the program goes to a file in a fresh temporary
 * directory, standard output comes back through a pipe, and standard error goes to a file that is
 * read only when the run fails. Both files go with the directory when runNode returns.
 */
#include "support/node_runner.hpp"

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.hpp"

namespace jix::test {
namespace {

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// `command -v` exits 0 only when the shell finds `node`; both of its output streams are discarded.
bool nodeAvailable() { return std::system("command -v node >/dev/null 2>&1") == 0; }

std::optional<std::string> runNode(const std::string& program, std::string* diagnostics) {
  TempDir directory;
  const auto script = directory.path() / "program.js";
  const auto errors = directory.path() / "stderr.txt";
  {
    std::ofstream out(script, std::ios::binary);
    out << program;
  }
  // The temporary directory's name holds only letters, digits, '-' and '/', so it needs no quoting
  // beyond the single quotes.
  const std::string command = "timeout 30 node '" + script.string() + "' 2>'" + errors.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string output;
  char buffer[4096];
  std::size_t count = 0;
  // The loop ends when fread returns 0, at end of output or on a read error; pclose then decides
  // the result.
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, count);
  }
  const int status = pclose(pipe);
  // A run stopped by `timeout` or by a signal fails here as well.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (diagnostics) *diagnostics = readWhole(errors);
    return std::nullopt;
  }
  return output;
}

}  // namespace jix::test
