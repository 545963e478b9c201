// Starts a test program in a network of its own: a private network namespace in which only the
// loopback interface exists, up. The engine tests load their pages from https://127.0.0.1 and
// https://localhost, origins the readers check exactly, so their server must listen on port 443:
// here it may, as any user, and it never meets whatever else holds that port on the machine (a
// web server, a container, a second test run from another build folder).
//
// With the right to make namespaces (root), the network namespace is enough. Without it, a user
// namespace is made first, as the lab's script makes one, but the program keeps its own user and
// group ids there: it reads and writes the same files as outside and never believes itself root.
// Debian 12 allows unprivileged user namespaces by default.
//
// The program also gets folders of its own: XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME,
// XDG_STATE_HOME, XDG_RUNTIME_DIR and TMPDIR name fresh owner-only folders inside one temporary
// folder of this run. What the toolkit and the web engine keep per user (website data and caches
// of a default network session, the HSTS list, the folder the engine's sandbox makes for every
// web process, which lands in the cache folder and stays there when there is no runtime folder)
// never reaches the folders of whoever runs the tests. The engine's processes outlive the program
// by a moment and still write on their way out, so the launcher waits for every process the
// program left behind (it is their subreaper) before it removes the folder.
//
//   jix_private_network PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "support/temp_dir.hpp"

namespace {

// The exit statuses of a launcher that could not start its program, as env(1) uses them.
constexpr int kLauncherFailed = 125;
constexpr int kProgramNotStarted = 127;

// How long the processes the program left behind may take to end once it has: the engine's end
// when their connection to it closes, at once. One that stays longer is left to itself, and its
// folder is removed under it.
constexpr auto kLeftBehindGrace = std::chrono::seconds(10);

int fail(const std::string& what, int error) {
  std::fprintf(stderr, "jix_private_network: %s: %s\n", what.c_str(), std::strerror(error));
  return kLauncherFailed;
}

bool writeProcFile(const char* path, const std::string& text) {
  const int file = open(path, O_WRONLY | O_CLOEXEC);
  if (file < 0) return false;
  const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int error = errno;
  close(file);
  errno = error;
  return written;
}

// Enters a new network namespace, inside a new user namespace when the caller may not make one
// directly. Zero, or the errno of the step that failed with `step` naming it.
int enterPrivateNetwork(const char*& step) {
  step = "cannot make a network namespace";
  if (unshare(CLONE_NEWNET) == 0) return 0;
  if (errno != EPERM) return errno;

  const uid_t user = geteuid();
  const gid_t group = getegid();
  step = "cannot make a user namespace (the tests need unprivileged user namespaces)";
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return errno;
  // Unmapped, the program would run as the overflow user and could not open its own files. An
  // unprivileged process may map only its own ids, and its group only once it gives up setgroups.
  step = "cannot map the user and group ids into the user namespace";
  if (!writeProcFile("/proc/self/setgroups", "deny") ||
      !writeProcFile("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1\n") ||
      !writeProcFile("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1\n")) {
    return errno;
  }
  return 0;
}

// A new network namespace's loopback interface is down: nothing could listen on 127.0.0.1.
int bringUpLoopback() {
  const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (control < 0) return errno;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  int error = 0;
  if (ioctl(control, SIOCGIFFLAGS, &request) != 0) {
    error = errno;
  } else {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    if (ioctl(control, SIOCSIFFLAGS, &request) != 0) error = errno;
  }
  close(control);
  return error;
}

// Only root may listen below port 1024, and the program keeps its own user id: in a network that
// is the program's alone, every port may be its.
int openEveryPort() { return writeProcFile("/proc/sys/net/ipv4/ip_unprivileged_port_start", "0") ? 0 : errno; }

// Points the per-user variables into fresh folders inside `root`. Zero, or the errno of the step
// that failed.
int useOwnFolders(const std::filesystem::path& root) {
  for (const auto& [variable, name] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CACHE_HOME", "cache"},
                                       std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_STATE_HOME", "state"},
                                       std::pair{"XDG_RUNTIME_DIR", "runtime"}, std::pair{"TMPDIR", "tmp"}}) {
    const std::string folder = root / name;
    // Owner-only: GLib refuses a runtime folder others may enter, and nothing here is theirs.
    if (mkdir(folder.c_str(), 0700) != 0) return errno;
    setenv(variable, folder.c_str(), 1);
  }
  return 0;
}

// Mesa keeps the shaders it compiled for the toolkit's renderer in the cache folder; in a fresh one
// every test program would compile them anew, which costs over a second each. They are kept beside
// the test programs instead, shared by every run of them and never in the runner's own folders.
void keepShadersBesideProgram(const char* programPath) {
  const std::filesystem::path path(programPath);
  if (std::getenv("MESA_SHADER_CACHE_DIR") != nullptr || !path.has_parent_path()) return;
  setenv("MESA_SHADER_CACHE_DIR", (std::filesystem::absolute(path).parent_path() / "shader-cache").c_str(), 1);
}

pid_t program = 0;

// A stop asked of the launcher is the program's to answer; the launcher cleans up after it.
void passOn(int signal) {
  if (program > 0) kill(program, signal);
}

// Waits for the program, then for whatever it left behind, up to the grace. The program's status.
int waitForProgramAndLeftBehind() {
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  const auto deadline = std::chrono::steady_clock::now() + kLeftBehindGrace;
  while (std::chrono::steady_clock::now() < deadline) {
    int ignored = 0;
    const pid_t ended = waitpid(-1, &ignored, WNOHANG);
    if (ended < 0 && errno == ECHILD) break;
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: jix_private_network PROGRAM [ARGUMENT...]\n", stderr);
    return kLauncherFailed;
  }
  const char* step = "";
  if (const int error = enterPrivateNetwork(step); error != 0) return fail(step, error);
  if (const int error = bringUpLoopback(); error != 0) return fail("cannot bring up the loopback interface", error);
  if (const int error = openEveryPort(); error != 0) return fail("cannot open the ports below 1024", error);
  std::optional<jix::test::TempDir> folders;
  try {
    folders.emplace();
  } catch (const std::exception&) {
    return fail("cannot make the run's folder", errno);
  }
  if (const int error = useOwnFolders(folders->path()); error != 0) return fail("cannot make the run's folders", error);
  keepShadersBesideProgram(argv[1]);
  // Processes the program leaves behind become the launcher's children, so it can wait for them.
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || (program = fork()) < 0) {
    return fail("cannot start a process", errno);
  }
  if (program == 0) {
    execvp(argv[1], argv + 1);
    const int error = errno;
    fail(std::string("cannot start ") + argv[1], error);
    _exit(kProgramNotStarted);
  }
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, passOn);
  const int status = waitForProgramAndLeftBehind();
  folders.reset();
  if (WIFSIGNALED(status)) {
    // Ended the way the program ended, so that CTest names the signal.
    std::signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : kLauncherFailed;
}
