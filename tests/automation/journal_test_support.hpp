#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "automation/jix_pending_action.hpp"
#include "automation/jix_pending_action_journal.hpp"
#include "platform/files.hpp"

namespace jix::automation::test {

inline JixPendingAction goldenSethSpin() {
  return JixPendingAction{"0123456789abcdef0123456789abcdef",
                          "slot-spin",
                          "jix-test-acc",
                          "golden-seth",
                          "aaaaaaaaaaaabbbbbbbbbbbb",
                          100,
                          1'700'000'000'000,
                          std::string(64, 'c'),
                          10'000};
}

inline JixPendingAction baccaratBet() {
  return JixPendingAction{"fedcba9876543210fedcba9876543210",
                          "baccarat-bet",
                          "player.one",
                          "t9",
                          "table-12:round-7",
                          500,
                          1'700'000'000'000,
                          std::nullopt,
                          std::nullopt};
}

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void spit(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh directory for the loops, removed with its contents when the guard goes away. It lives
// in /dev/shm when that exists: the loops create and remove thousands of small trees and test how
// the journal handles failed calls, not how a disk performs, and a busy disk would make them slow.
class ScratchDir {
 public:
  ScratchDir() {
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string pattern = (base / "jix-journal-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a scratch directory");
    }
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The real calls, counted, with one kind of fault injected from the call numbered `faultAt` on:
// once (transient) or for every later call (persistent; an interruption only for a short burst,
// since a signal storm that never ends is no fault a program can outlast).
class InjectingCalls : public platform::SystemCalls {
 public:
  enum class Fault { none, eio, enospc, eintr, shortTransfer };
  enum class Persistence { transient, persistent };

  Fault fault = Fault::none;
  Persistence persistence = Persistence::transient;
  std::size_t faultAt = 0;
  std::size_t calls = 0;
  std::size_t faultsInjected = 0;

  // A failed call or a killed process leaves the page cache as it was; what survives a power
  // loss is the power-loss model's question. The real flush would only cost the loops time, so
  // fsync is counted and faulted but not performed unless asked for.
  bool performFsync = false;

  static constexpr std::size_t kInterruptionBurst = 4;

  int open(const char* path, int flags, mode_t mode) override {
    return step() ? failed() : SystemCalls::open(path, flags, mode);
  }
  int openat(int directoryFd, const char* name, int flags, mode_t mode) override {
    return step() ? failed() : SystemCalls::openat(directoryFd, name, flags, mode);
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override {
    const bool hit = step(true);
    if (hit && fault == Fault::shortTransfer) {
      return SystemCalls::read(fd, buffer, size / 2);
    }
    return hit ? failed() : SystemCalls::read(fd, buffer, size);
  }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    const bool hit = step(true);
    if (hit && fault == Fault::shortTransfer) {
      return SystemCalls::write(fd, buffer, size / 2);
    }
    return hit ? failed() : SystemCalls::write(fd, buffer, size);
  }
  int fstat(int fd, struct stat* status) override { return step() ? failed() : SystemCalls::fstat(fd, status); }
  int fstatat(int directoryFd, const char* name, struct stat* status, int flags) override {
    return step() ? failed() : SystemCalls::fstatat(directoryFd, name, status, flags);
  }
  int fchmod(int fd, mode_t mode) override { return step() ? failed() : SystemCalls::fchmod(fd, mode); }
  int fsync(int fd) override {
    if (step()) {
      return failed();
    }
    return performFsync ? SystemCalls::fsync(fd) : 0;
  }
  int renameat(int fromDirectoryFd, const char* fromName, int toDirectoryFd, const char* toName) override {
    return step() ? failed() : SystemCalls::renameat(fromDirectoryFd, fromName, toDirectoryFd, toName);
  }
  int unlinkat(int directoryFd, const char* name, int flags) override {
    return step() ? failed() : SystemCalls::unlinkat(directoryFd, name, flags);
  }
  int mkdirat(int directoryFd, const char* name, mode_t mode) override {
    return step() ? failed() : SystemCalls::mkdirat(directoryFd, name, mode);
  }
  int flock(int fd, int operation) override { return step() ? failed() : SystemCalls::flock(fd, operation); }
  ssize_t getrandom(void* buffer, std::size_t size, unsigned flags) override {
    const bool hit = step(true);
    if (hit && fault == Fault::shortTransfer) {
      return SystemCalls::getrandom(buffer, size / 2, flags);
    }
    return hit ? failed() : SystemCalls::getrandom(buffer, size, flags);
  }

 private:
  // Counts the call and tells whether it is to be faulted.
  // A short transfer only applies to reads, writes and random bytes (`transfer`).
  bool step(bool transfer = false) {
    const std::size_t index = calls++;
    if (fault == Fault::none || index < faultAt || (fault == Fault::shortTransfer && !transfer)) {
      return false;
    }
    bool hit = index == faultAt;
    if (persistence == Persistence::persistent) {
      hit = fault != Fault::eintr || index < faultAt + kInterruptionBurst;
    }
    faultsInjected += hit ? 1 : 0;
    return hit;
  }
  int failed() const {
    switch (fault) {
      case Fault::eio: errno = EIO; break;
      case Fault::enospc: errno = ENOSPC; break;
      case Fault::eintr: errno = EINTR; break;
      case Fault::shortTransfer:
      case Fault::none: break;  // never faulted this way: see step()
    }
    return -1;
  }
};

}  // namespace jix::automation::test
