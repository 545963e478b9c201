/*
 * FaultyCalls passes each system call to the real SystemCalls unless the public `fault` field
 * selects that step, in which case it returns -1 with errno set to faultErrno, or a zero result
 * for the short-read and no-progress faults. oneByteWrites and interruptFirstWrite shape writes on
 * their own, and fsyncDelayMs slows every fsync. Tests set the plain fields before use; only
 * fsyncDelayMs is atomic, as writers read it while the test changes it.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/files.hpp"

namespace jix::test {

// The real calls, with one chosen step made to fail the way a full or broken disk would.
class FaultyCalls : public platform::SystemCalls {
 public:
  enum class Fault {
    none,
    createTemporary,
    setMode,
    write,
    writeNoProgress,
    fileFsync,
    rename,
    directoryFsync,
    openForRead,
    readShrinks,
    statUnderreports,
    random,
  };

  Fault fault = Fault::none;
  // The errno every failing fault reports; EIO unless the test picks another.
  int faultErrno = EIO;
  // Each write passes at most one byte to the real call, so callers see short writes.
  bool oneByteWrites = false;
  // The first write fails with EINTR and clears the flag, so the retry reaches the real call.
  bool interruptFirstWrite = false;
  // A slow disk: each fsync takes this long before it is made. The stores' writers read it while
  // the test changes it.
  std::atomic<std::int64_t> fsyncDelayMs{0};

  int openat(int directoryFd, const char* name, int flags, mode_t mode) override {
    // Any open that may create a file fails, whatever the target name.
    if (fault == Fault::createTemporary && (flags & O_CREAT) != 0) {
      return failWith();
    }
    // Only read-only opens of non-directories fail, so directories can still be opened.
    if (fault == Fault::openForRead && (flags & O_ACCMODE) == O_RDONLY && (flags & O_DIRECTORY) == 0) {
      return failWith();
    }
    return SystemCalls::openat(directoryFd, name, flags, mode);
  }
  int fchmod(int fd, mode_t mode) override {
    return fault == Fault::setMode ? failWith() : SystemCalls::fchmod(fd, mode);
  }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    if (fault == Fault::write) {
      return failWith();
    }
    if (fault == Fault::writeNoProgress) {
      // Reports zero bytes written without an error.
      return 0;
    }
    if (interruptFirstWrite) {
      interruptFirstWrite = false;
      errno = EINTR;
      return -1;
    }
    return SystemCalls::write(fd, buffer, oneByteWrites && size > 0 ? 1 : size);
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override {
    if (fault == Fault::readShrinks) {
      // Every read reports end of file at once.
      return 0;
    }
    return SystemCalls::read(fd, buffer, size);
  }
  int fstat(int fd, struct stat* status) override {
    const int result = SystemCalls::fstat(fd, status);
    // Only regular files with content are shrunk by one byte; directories and empty files report
    // their true size.
    if (result == 0 && fault == Fault::statUnderreports && S_ISREG(status->st_mode) && status->st_size > 0) {
      status->st_size -= 1;
    }
    return result;
  }
  int fsync(int fd) override {
    // The delay comes before the fault check, so a failing fsync is slow too.
    if (const std::int64_t delay = fsyncDelayMs.load(); delay > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    struct stat status {};
    SystemCalls::fstat(fd, &status);
    const bool isDirectory = S_ISDIR(status.st_mode);
    // fstat tells a directory from a file so fileFsync and directoryFsync each fail only their own
    // kind.
    if ((fault == Fault::fileFsync && !isDirectory) || (fault == Fault::directoryFsync && isDirectory)) {
      return failWith();
    }
    return SystemCalls::fsync(fd);
  }
  ssize_t getrandom(void* buffer, std::size_t size, unsigned flags) override {
    return fault == Fault::random ? failWith() : SystemCalls::getrandom(buffer, size, flags);
  }
  int renameat(int fromDirectoryFd, const char* fromName, int toDirectoryFd, const char* toName) override {
    return fault == Fault::rename ? failWith()
                                  : SystemCalls::renameat(fromDirectoryFd, fromName, toDirectoryFd, toName);
  }

 private:
  int failWith() const {
    errno = faultErrno;
    return -1;
  }
};

}  // namespace jix::test
