/*
 * Wraps the Linux file-system calls that a settings store needs, with every kernel call except
 * those in listNames routed through a SystemCalls object whose real() instance forwards straight
 * to libc. Directories are opened one component at a time from a held descriptor, so each step is
 * relative to what was already checked and O_NOFOLLOW applies to every component. Files are read
 * whole under a size cap and refused if they are not regular, have extra links, or change size
 * during the read. Files are replaced through a random dot-prefixed sibling that is written,
 * flushed and renamed over the target, then the directory is flushed. Unusable files are renamed
 * aside, leftover temporaries from before this process started are swept by name and age, and
 * flock guards a lock file.
 */
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/random.hpp"
#include "platform/text.hpp"

namespace jix::platform {

// Each member forwards unchanged to the libc call of the same name, so the return value and errno
// are the kernel's and callers must read errno straight after the call.
int SystemCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int SystemCalls::openat(int directoryFd, const char* name, int flags, mode_t mode) {
  return ::openat(directoryFd, name, flags, mode);
}
ssize_t SystemCalls::read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t SystemCalls::write(int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); }
int SystemCalls::fstat(int fd, struct stat* status) { return ::fstat(fd, status); }
int SystemCalls::fstatat(int directoryFd, const char* name, struct stat* status, int flags) {
  return ::fstatat(directoryFd, name, status, flags);
}
int SystemCalls::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int SystemCalls::fsync(int fd) { return ::fsync(fd); }
int SystemCalls::renameat(int fromDirectoryFd, const char* fromName, int toDirectoryFd, const char* toName) {
  return ::renameat(fromDirectoryFd, fromName, toDirectoryFd, toName);
}
int SystemCalls::unlinkat(int directoryFd, const char* name, int flags) { return ::unlinkat(directoryFd, name, flags); }
int SystemCalls::mkdirat(int directoryFd, const char* name, mode_t mode) { return ::mkdirat(directoryFd, name, mode); }
int SystemCalls::flock(int fd, int operation) { return ::flock(fd, operation); }
ssize_t SystemCalls::getrandom(void* buffer, std::size_t size, unsigned flags) {
  return ::getrandom(buffer, size, flags);
}

// One process-wide instance built on first use; a function-local static is initialised exactly
// once even if two threads make the first call together.
SystemCalls& SystemCalls::real() {
  static SystemCalls calls;
  return calls;
}

// Self-move is a no-op; otherwise reset closes this object's old descriptor before taking other's,
// and other is left at -1 so it never closes it again.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset(other.release());
  }
  return *this;
}

// Gives the descriptor to the caller without closing it; the object is left empty at -1.
int UniqueFd::release() { return std::exchange(fd_, -1); }

// Closes the previous descriptor only when it was valid, so resetting an empty object, or
// reset(-1), does nothing.
void UniqueFd::reset(int fd) {
  const int old = std::exchange(fd_, fd);
  if (old >= 0) {
    // Linux releases the descriptor even when close reports EINTR; retrying could close a
    // descriptor another thread has just been given.
    ::close(old);
  }
}

// A code of 0 marks a problem found by inspecting the entry, not one reported by the kernel, so
// only the reason is shown; otherwise the errno text is appended, e.g. EACCES gives "cannot open
// file: Permission denied".
std::string FileError::describe() const {
  if (code == 0) {
    return reason;
  }
  return reason + ": " + std::system_category().message(code);
}

namespace {

// Owner-only permissions: read, write and search for directories, read and write for files.
constexpr mode_t kDirectoryMode = 0700;
constexpr mode_t kFileMode = 0600;
// Every directory opened with these flags refuses a symbolic link as the opened name and is not
// inherited across exec.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Reads errno at the moment of the call, so it must come before anything else that could change
// errno.
FileError systemError(std::string reason) { return FileError{errno, std::move(reason)}; }

// With O_NOFOLLOW, Linux reports a link in the final component as ELOOP, and O_DIRECTORY on a
// link or a file gives ENOTDIR; both mean "not what we were asked to open".
FileError openError(std::string_view what) {
  // Copied first: building the strings below may allocate, and an allocation may overwrite errno.
  const int code = errno;
  if (code == ELOOP) {
    return FileError{code, std::string(what) + " is a symbolic link"};
  }
  if (code == ENOTDIR) {
    return FileError{code, std::string(what) + " is not a directory"};
  }
  return FileError{code, "cannot open " + std::string(what)};
}

FileError invalidName() { return FileError{EINVAL, "invalid file name"}; }

// Temporary siblings are "." + the target's name + this marker + random hex digits.
constexpr std::string_view kTemporaryMarker = ".tmp-";

// The wall time at which this process started, near enough: static initialisation runs before
// main, and so before any store could write.
const struct timespec kProcessStart = [] {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}();

// The name of the file whose temporary sibling `name` is; nothing when `name` is not one.
std::optional<std::string_view> temporaryTarget(std::string_view name) {
  // rfind takes the last marker, so a target whose own name contains ".tmp-" still parses. Trace:
  // ".defaults.json.tmp-3fa9" has the marker at 14, digits "3fa9", and yields "defaults.json".
  const std::size_t marker = name.rfind(kTemporaryMarker);
  // A marker at 0 or 1 leaves no target name between the leading dot and the marker, as in
  // ".tmp-ab" or "..tmp-ab", so neither counts as a temporary.
  if (name.size() < 2 || name.front() != '.' || marker == std::string_view::npos || marker < 2) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(marker + kTemporaryMarker.size());
  // Digits must be non-empty lowercase hex; an uppercase digit or any other character means the
  // name was not made by replaceFile.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), text::isLowerHexDigit)) {
    return std::nullopt;
  }
  return name.substr(1, marker - 1);
}

// Strict order on seconds, then nanoseconds; equal times are not before each other.
bool before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// Opens one directory entry as a directory, creating it when asked. The mode is set with fchmod
// because mkdirat's mode is filtered through the umask.
DirectoryResult openComponent(int base, const std::string& name, CreateMissing create, SystemCalls& calls) {
  DirectoryResult result;
  int fd = calls.openat(base, name.c_str(), kDirectoryFlags, 0);
  // Only a missing entry leads to creation; any other open failure, or a missing entry with
  // creation off, falls through to the error below.
  if (fd < 0 && errno == ENOENT && create == CreateMissing::yes) {
    bool created = false;
    if (calls.mkdirat(base, name.c_str(), kDirectoryMode) == 0) {
      created = true;
    } else if (errno != EEXIST) {  // EEXIST: someone else created it meanwhile; open that one
      result.error = systemError("cannot create directory");
      return result;
    }
    // Opened again after mkdirat so the descriptor refers to the entry now present, whether this
    // call made it or another did.
    fd = calls.openat(base, name.c_str(), kDirectoryFlags, 0);
    // Only a directory this call made gets its mode set; a directory that already existed keeps
    // whatever mode it had.
    if (fd >= 0 && created) {
      UniqueFd owned(fd);
      if (calls.fchmod(owned.get(), kDirectoryMode) != 0) {
        result.error = systemError("cannot set directory mode");
        return result;
      }
      fd = owned.release();
    }
  }
  // Covers both a failed first open and a failed reopen; openError reads errno from whichever
  // openat failed last.
  if (fd < 0) {
    result.error = openError("directory");
    return result;
  }
  result.directory.reset(fd);
  return result;
}

// Splits a path into its components; nullopt when `allowEmpty` is false and one is empty, or when
// any is "." or ".." or holds a NUL byte.
std::optional<std::vector<std::string>> splitPath(std::string_view path, bool allowEmpty) {
  // Trace: "a//b/" with allowEmpty gives ["a","b"], and without it nullopt. The loop runs while
  // start is at most size, so the empty path still yields one empty component: an empty list with
  // allowEmpty, nullopt without.
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, slash - start);
    if (component.empty()) {
      if (!allowEmpty) {
        return std::nullopt;
      }
    } else if (!isPlainName(component)) {
      return std::nullopt;
    } else {
      components.emplace_back(component);
    }
    start = slash + 1;
  }
  return components;
}

// Each component is opened relative to the previous descriptor; assigning next closes the parent.
// With no components the start descriptor itself is returned.
DirectoryResult walk(UniqueFd start, const std::vector<std::string>& components, CreateMissing create,
                     SystemCalls& calls) {
  DirectoryResult current;
  current.directory = std::move(start);
  for (const std::string& component : components) {
    DirectoryResult next = openComponent(current.directory.get(), component, create, calls);
    if (!next.ok()) {
      return next;
    }
    current = std::move(next);
  }
  return current;
}

// Random bytes from the kernel; the temporary and aside names must not be guessable or collide.
// Nothing when the kernel supplies none: a name of zero bytes would be both.
std::optional<std::string> randomSuffix(SystemCalls& calls) {
  return randomHex(
      8, [&calls](void* buffer, std::size_t size, unsigned flags) { return calls.getrandom(buffer, size, flags); });
}

// Loops over short writes and retries on EINTR; success only once every byte has been accepted.
FileStatus writeAll(int fd, std::string_view bytes, SystemCalls& calls) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = calls.write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return systemError("cannot write file");
    }
    if (count == 0) {
      // A write that makes no progress would otherwise loop for ever.
      return FileError{EIO, "write made no progress"};
    }
    written += static_cast<std::size_t>(count);
  }
  return {};
}

}  // namespace

// True for a single directory entry name: non-empty, not "." or "..", and without a slash or NUL
// byte.
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

DirectoryResult openDirectory(const UniqueFd& base, std::string_view relativePath, CreateMissing create,
                              SystemCalls& calls) {
  // Empty components are refused here, so "", "/a" and "a//b" are all invalid relative paths.
  const auto components = splitPath(relativePath, false);
  if (!components || !base.valid()) {
    return DirectoryResult{UniqueFd(), FileError{EINVAL, "invalid directory path"}};
  }
  // Start from a descriptor of our own so that the result never aliases `base`.
  const int start = calls.openat(base.get(), ".", kDirectoryFlags, 0);
  if (start < 0) {
    return DirectoryResult{UniqueFd(), openError("directory")};
  }
  return walk(UniqueFd(start), *components, create, calls);
}

// Every component is opened on its own with O_NOFOLLOW, so a symbolic link anywhere on the path
// fails the walk with ELOOP or ENOTDIR. A leading run of slashes is accepted because empty
// components are skipped.
DirectoryResult openRootDirectory(std::string_view absolutePath, CreateMissing create, SystemCalls& calls) {
  if (absolutePath.empty() || absolutePath.front() != '/') {
    return DirectoryResult{UniqueFd(), FileError{EINVAL, "directory path is not absolute"}};
  }
  const auto components = splitPath(absolutePath.substr(1), true);
  if (!components) {
    return DirectoryResult{UniqueFd(), FileError{EINVAL, "invalid directory path"}};
  }
  const int root = calls.open("/", kDirectoryFlags, 0);
  if (root < 0) {
    return DirectoryResult{UniqueFd(), openError("root directory")};
  }
  return walk(UniqueFd(root), *components, create, calls);
}

// Follows symbolic links in every component; directories it makes are not passed through fchmod,
// so they get 0700 less the umask, and their parents are not flushed.
DirectoryResult openTrustedDirectory(std::string_view absolutePath, CreateMissing create, SystemCalls& calls) {
  if (absolutePath.empty() || absolutePath.front() != '/') {
    return DirectoryResult{UniqueFd(), FileError{EINVAL, "directory path is not absolute"}};
  }
  const auto components = splitPath(absolutePath.substr(1), true);
  if (!components) {
    return DirectoryResult{UniqueFd(), FileError{EINVAL, "invalid directory path"}};
  }
  constexpr int kFollowingFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const int root = calls.open("/", kFollowingFlags, 0);
  if (root < 0) {
    return DirectoryResult{UniqueFd(), openError("root directory")};
  }
  UniqueFd current(root);
  for (const std::string& component : *components) {
    // Without O_NOFOLLOW, a component that is a link to a directory is entered like the directory
    // itself.
    int fd = calls.openat(current.get(), component.c_str(), kFollowingFlags, 0);
    if (fd < 0 && errno == ENOENT && create == CreateMissing::yes) {
      if (calls.mkdirat(current.get(), component.c_str(), kDirectoryMode) != 0 && errno != EEXIST) {
        return DirectoryResult{UniqueFd(), openError("directory")};
      }
      fd = calls.openat(current.get(), component.c_str(), kFollowingFlags, 0);
    }
    if (fd < 0) {
      return DirectoryResult{UniqueFd(), openError("directory")};
    }
    current.reset(fd);
  }
  return DirectoryResult{std::move(current), FileError{}};
}

// One open of the whole path: O_NOFOLLOW refuses a link only in the final component, while the
// kernel follows any link in earlier ones. A NUL byte is refused because c_str would silently end
// the path there.
DirectoryResult openDirectoryNoFollow(std::string_view absolutePath, SystemCalls& calls) {
  if (absolutePath.empty() || absolutePath.front() != '/' || absolutePath.find('\0') != std::string_view::npos) {
    return DirectoryResult{UniqueFd(), FileError{EINVAL, "directory path is not absolute"}};
  }
  const std::string path(absolutePath);
  const int fd = calls.open(path.c_str(), kDirectoryFlags, 0);
  if (fd < 0) {
    return DirectoryResult{UniqueFd(), openError("directory")};
  }
  return DirectoryResult{UniqueFd(fd), FileError{}};
}

// Makes every missing directory on the path, following links in existing components; each
// directory it makes is set to 0700 and its parent flushed. No descriptor is returned.
FileStatus createDirectories(std::string_view absolutePath, SystemCalls& calls) {
  if (absolutePath.empty() || absolutePath.front() != '/') {
    return FileError{EINVAL, "directory path is not absolute"};
  }
  const auto components = splitPath(absolutePath.substr(1), true);
  if (!components) {
    return FileError{EINVAL, "invalid directory path"};
  }
  constexpr int kFollowingFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const int root = calls.open("/", kFollowingFlags, 0);
  if (root < 0) {
    return openError("root directory");
  }
  UniqueFd current(root);
  for (const std::string& component : *components) {
    int fd = calls.openat(current.get(), component.c_str(), kFollowingFlags, 0);
    if (fd < 0 && errno == ENOENT) {
      bool created = false;
      if (calls.mkdirat(current.get(), component.c_str(), kDirectoryMode) == 0) {
        created = true;
      } else if (errno != EEXIST) {  // EEXIST: someone else created it meanwhile; use that one
        return systemError("cannot create directory");
      }
      fd = calls.openat(current.get(), component.c_str(), kFollowingFlags, 0);
      if (fd >= 0 && created) {
        UniqueFd owned(fd);
        if (calls.fchmod(owned.get(), kDirectoryMode) != 0) {
          return systemError("cannot set directory mode");
        }
        // The new entry lives in the parent; without this a power loss could take the directory,
        // and whatever was flushed inside it, away again.
        if (calls.fsync(current.get()) != 0) {
          return systemError("cannot flush directory");
        }
        fd = owned.release();
      }
    }
    if (fd < 0) {
      return openError("directory");
    }
    current.reset(fd);
  }
  return {};
}

// Accepts only a directory or regular file owned by the effective user. The mask keeps setuid,
// setgid and sticky bits, so a 02700 directory is reset to 0700 and a 0644 file to 0600; a mode
// already owner-only is left without a write.
FileStatus restrictToOwner(const UniqueFd& entry, SystemCalls& calls) {
  if (!entry.valid()) {
    return FileError{EBADF, "invalid descriptor"};
  }
  struct stat status {};
  if (calls.fstat(entry.get(), &status) != 0) {
    return systemError("cannot inspect entry");
  }
  mode_t ownerOnly = 0;
  if (S_ISDIR(status.st_mode)) {
    ownerOnly = kDirectoryMode;
  } else if (S_ISREG(status.st_mode)) {
    ownerOnly = kFileMode;
  } else {
    return FileError{0, "not a directory or a regular file"};
  }
  if (status.st_uid != ::geteuid()) {
    return FileError{0, "belongs to another user"};
  }
  if ((status.st_mode & 07777) != ownerOnly && calls.fchmod(entry.get(), ownerOnly) != 0) {
    return systemError("cannot set mode");
  }
  return {};
}

// Restricts a named entry in `directory`, opening it without following a link.
FileStatus restrictToOwner(const UniqueFd& directory, std::string_view name, CreateMissing create, SystemCalls& calls) {
  if (!isPlainName(name) || !directory.valid()) {
    return invalidName();
  }
  const std::string path(name);
  // O_NONBLOCK and O_NOCTTY: a FIFO or a terminal planted under this name neither holds the open
  // nor becomes ours; restrictToOwner refuses it next.
  constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = calls.openat(directory.get(), path.c_str(), kOpenFlags, 0);
  // A missing entry with creation off is a success: there is nothing to restrict.
  if (fd < 0 && errno == ENOENT) {
    if (create == CreateMissing::no) {
      return {};
    }
    // Created with O_EXCL so only a new file is made; if the umask removed bits, restrictToOwner
    // sees a mode other than 0600 and sets it.
    fd = calls.openat(directory.get(), path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0 && errno == EEXIST) {  // made by someone else meanwhile: that one is restricted instead
      fd = calls.openat(directory.get(), path.c_str(), kOpenFlags, 0);
    }
  }
  if (fd < 0) {
    return openError("file");
  }
  return restrictToOwner(UniqueFd(fd), calls);
}

// Order matters: create the path, open it refusing a final link, then check owner and mode on that
// descriptor, so the checks apply to exactly the directory returned.
DirectoryResult openOwnerOnlyDirectory(std::string_view absolutePath, SystemCalls& calls) {
  if (auto made = createDirectories(absolutePath, calls); !made) {
    return DirectoryResult{UniqueFd(), made.error()};
  }
  DirectoryResult opened = openDirectoryNoFollow(absolutePath, calls);
  if (!opened.ok()) {
    return opened;
  }
  if (auto restricted = restrictToOwner(opened.directory, calls); !restricted) {
    return DirectoryResult{UniqueFd(), restricted.error()};
  }
  return opened;
}

// Flushes the directory's entries, making earlier creates, renames and unlinks in it durable.
FileStatus syncDirectory(const UniqueFd& directory, SystemCalls& calls) {
  if (!directory.valid()) {
    return FileError{EBADF, "invalid directory"};
  }
  if (calls.fsync(directory.get()) != 0) {
    return systemError("cannot flush directory");
  }
  return {};
}

// Sixteen random bytes with the version and variant bits of a version 4 UUID: byte 6 gets high
// nibble 4 and byte 8 gets top bits 10.
std::optional<Uuid> randomUuid(SystemCalls& calls) {
  std::array<std::uint8_t, 16> bytes{};
  if (!fillRandom(bytes, [&calls](void* buffer, std::size_t size, unsigned flags) {
        return calls.getrandom(buffer, size, flags);
      })) {
    return std::nullopt;
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return Uuid(bytes);
}

// Writes to *error only when it is not null, and clears it on success. busy means another open
// file description holds the lock; failed covers every other error.
LockResult lockExclusiveNonBlocking(const UniqueFd& file, FileError* error, SystemCalls& calls) {
  auto report = [error](FileError value) {
    if (error != nullptr) {
      *error = std::move(value);
    }
  };
  if (!file.valid()) {
    report(FileError{EBADF, "invalid lock file"});
    return LockResult::failed;
  }
  while (calls.flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) {
      continue;
    }
    if (errno == EWOULDBLOCK) {
      report(FileError{EWOULDBLOCK, "lock is held elsewhere"});
      return LockResult::busy;
    }
    report(systemError("cannot lock"));
    return LockResult::failed;
  }
  report(FileError{});
  return LockResult::acquired;
}

// Tries O_CREAT|O_EXCL first so it knows whether it made the file; only a new file is chmod'ed, an
// existing lock file keeps its mode. O_NONBLOCK keeps a FIFO under this name from blocking the
// open before fstat refuses it. On any failure owned closes the descriptor, so no lock outlives
// this call.
FileLock FileLock::tryAcquire(const UniqueFd& directory, std::string_view name, SystemCalls& calls) {
  FileLock lock;
  if (!isPlainName(name) || !directory.valid()) {
    lock.error_ = invalidName();
    return lock;
  }
  const std::string path(name);
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  bool created = true;
  int fd = calls.openat(directory.get(), path.c_str(), kFlags | O_CREAT | O_EXCL, kFileMode);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = calls.openat(directory.get(), path.c_str(), kFlags, 0);
  }
  if (fd < 0) {
    lock.error_ = openError("lock file");
    return lock;
  }
  UniqueFd owned(fd);
  struct stat status {};
  if (calls.fstat(owned.get(), &status) != 0) {
    lock.error_ = systemError("cannot inspect lock file");
    return lock;
  }
  if (!S_ISREG(status.st_mode)) {
    lock.error_ = FileError{0, "lock file is not a regular file"};
    return lock;
  }
  if (created && calls.fchmod(owned.get(), kFileMode) != 0) {
    lock.error_ = systemError("cannot set lock file mode");
    return lock;
  }
  const LockResult locked = lockExclusiveNonBlocking(owned, &lock.error_, calls);
  if (locked != LockResult::acquired) {
    lock.result_ = locked;
    return lock;
  }
  // The lock lasts as long as fd_ stays open.
  lock.fd_ = std::move(owned);
  lock.result_ = LockResult::acquired;
  lock.error_ = FileError{};
  return lock;
}

// After release, a lock that was acquired reports failed with "lock released", so a later check
// sees it is no longer held; releasing one never acquired only closes.
void FileLock::release() {
  // Closing the only descriptor of the open file description drops the flock lock.
  fd_.reset();
  if (result_ == LockResult::acquired) {
    result_ = LockResult::failed;
    error_ = FileError{0, "lock released"};
  }
}

// Trace: with maxBytes at 4 MiB, a 4194305-byte file is refused as tooLarge after fstat, before
// any read. Only a missing file sets status missing; other failures leave status at its default
// and fill error.
ReadResult readFile(const UniqueFd& directory, std::string_view name, std::size_t maxBytes, SystemCalls& calls) {
  ReadResult result;
  if (!isPlainName(name) || !directory.valid()) {
    result.error = invalidName();
    return result;
  }
  const std::string path(name);
  // O_NONBLOCK keeps a FIFO planted under this name from blocking the open; fstat refuses it next.
  const int fd = calls.openat(directory.get(), path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) {
    if (errno == ENOENT) {
      result.status = ReadStatus::missing;
      result.error = FileError{ENOENT, "file is missing"};
    } else {
      result.error = openError("file");
    }
    return result;
  }
  UniqueFd file(fd);
  struct stat status {};
  if (calls.fstat(file.get(), &status) != 0) {
    result.error = systemError("cannot inspect file");
    return result;
  }
  if (!S_ISREG(status.st_mode)) {
    result.error = FileError{0, "not a regular file"};
    return result;
  }
  // A second hard link means the same content is reachable under another name, so the file is
  // refused.
  if (status.st_nlink != 1) {
    result.error = FileError{0, "file has more than one link"};
    return result;
  }
  if (status.st_size < 0 || static_cast<unsigned long long>(status.st_size) > maxBytes) {
    result.status = ReadStatus::tooLarge;
    result.error = FileError{EFBIG, "file is larger than allowed"};
    return result;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  // Sized from fstat; a zero-length file skips the loop and goes straight to the probe for extra
  // bytes.
  std::string bytes(size, '\0');
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t count = calls.read(file.get(), bytes.data() + filled, size - filled);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      result.error = systemError("cannot read file");
      return result;
    }
    // End of file before size bytes means the file was truncated after fstat.
    if (count == 0) {
      result.error = FileError{0, "file shrank while being read"};
      return result;
    }
    filled += static_cast<std::size_t>(count);
  }
  // One more byte means the file grew after fstat; what we hold would be a torn prefix.
  char extra = 0;
  // A read of 0 is the expected end of file; EINTR retries the probe.
  for (;;) {
    const ssize_t count = calls.read(file.get(), &extra, 1);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      result.error = systemError("cannot read file");
      return result;
    }
    if (count > 0) {
      result.error = FileError{0, "file grew while being read"};
      return result;
    }
    break;
  }
  result.status = ReadStatus::ok;
  result.bytes = std::move(bytes);
  result.error = FileError{};
  return result;
}

FileStatus replaceFile(const UniqueFd& directory, std::string_view name, std::string_view bytes,
                       std::optional<std::size_t> maxBytes, SystemCalls& calls) {
  if (!isPlainName(name) || !directory.valid()) {
    return invalidName();
  }
  // With no maxBytes there is no cap.
  if (maxBytes && bytes.size() > *maxBytes) {
    return FileError{EFBIG, "content is larger than allowed"};
  }
  const std::string target(name);
  const int dir = directory.get();

  // rename would replace a link rather than follow it, but a link or a directory where our file
  // belongs means something else owns the name; leave it for a person to look at.
  struct stat existing {};
  if (calls.fstatat(dir, target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      return FileError{0, S_ISLNK(existing.st_mode) ? "target is a symbolic link" : "target is not a regular file"};
    }
  } else if (errno != ENOENT) {
    return systemError("cannot inspect target");
  }

  // A dot-prefixed random name: never the name of a real store file, never guessed by anyone.
  std::string temporary;
  UniqueFd file;
  // Up to 8 names are tried; only EEXIST leads to another try with a fresh suffix, any other open
  // error ends the call.
  for (int attempt = 0; attempt < 8 && !file.valid(); ++attempt) {
    const std::optional<std::string> suffix = randomSuffix(calls);
    if (!suffix) {
      return systemError("cannot make a random name");
    }
    temporary = "." + target + std::string(kTemporaryMarker) + *suffix;
    const int fd =
        calls.openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd >= 0) {
      file.reset(fd);
    } else if (errno != EEXIST) {
      return systemError("cannot create temporary file");
    }
  }
  if (!file.valid()) {
    return FileError{EEXIST, "cannot create temporary file"};
  }

  // Closes and unlinks the temporary so a failed replace leaves only the old target; the unlink
  // result is ignored because the write error is the one reported.
  auto abandon = [&](FileError error) -> FileStatus {
    file.reset();
    calls.unlinkat(dir, temporary.c_str(), 0);
    return error;
  };

  // Needed because the mode passed with O_CREAT is filtered through the umask.
  if (calls.fchmod(file.get(), kFileMode) != 0) {
    return abandon(systemError("cannot set file mode"));
  }
  if (FileStatus written = writeAll(file.get(), bytes, calls); !written.ok()) {
    return abandon(written.error());
  }
  // After a failed fsync the kernel may already have dropped the dirty pages and cleared the
  // error; a second fsync on this descriptor could then report success for lost data.
  if (calls.fsync(file.get()) != 0) {
    return abandon(systemError("cannot flush file"));
  }
  // Closed before the rename; all data is already flushed.
  file.reset();
  // rename replaces the target in one step, so a reader sees either the old file or the new one,
  // never a mix.
  if (calls.renameat(dir, temporary.c_str(), dir, target.c_str()) != 0) {
    return abandon(systemError("cannot rename file into place"));
  }
  // Not abandoned: the temporary no longer exists under its name and the new content is already in
  // place, only not yet durable.
  if (calls.fsync(dir) != 0) {
    return systemError("cannot flush directory");
  }
  return {};
}

// An already missing file is a success, with no directory flush since nothing changed.
FileStatus removeFile(const UniqueFd& directory, std::string_view name, SystemCalls& calls) {
  if (!isPlainName(name) || !directory.valid()) {
    return invalidName();
  }
  const std::string path(name);
  if (calls.unlinkat(directory.get(), path.c_str(), 0) != 0) {
    if (errno == ENOENT) {
      return {};
    }
    return systemError("cannot remove file");
  }
  if (calls.fsync(directory.get()) != 0) {
    return systemError("cannot flush directory");
  }
  return {};
}

// Trace: name "defaults.json", tag "bad" and suffix s give "defaults.json.bad-s". The tag may be
// empty but may not hold a slash or NUL.
FileStatus moveAside(const UniqueFd& directory, std::string_view name, std::string_view tag, std::string* newName,
                     SystemCalls& calls) {
  if (!isPlainName(name) || !directory.valid() || tag.find('/') != std::string_view::npos ||
      tag.find('\0') != std::string_view::npos) {
    return invalidName();
  }
  const std::string from(name);
  const int dir = directory.get();
  // Up to 8 random names; a name already taken by any entry, even a link, is skipped.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::optional<std::string> suffix = randomSuffix(calls);
    if (!suffix) {
      return systemError("cannot make a random name");
    }
    const std::string to = from + "." + std::string(tag) + "-" + *suffix;
    // Never replace an earlier aside file: it may be the only copy of something.
    struct stat existing {};
    if (calls.fstatat(dir, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
      continue;
    }
    if (errno != ENOENT) {
      return systemError("cannot inspect aside name");
    }
    if (calls.renameat(dir, from.c_str(), dir, to.c_str()) != 0) {
      return systemError("cannot move file aside");
    }
    // Set right after the rename, so the caller learns where the file went even if the flush below
    // fails.
    if (newName != nullptr) {
      *newName = to;
    }
    if (calls.fsync(dir) != 0) {
      return systemError("cannot flush directory");
    }
    return {};
  }
  return FileError{EEXIST, "no free aside name"};
}

namespace {

// Lists the directory and removes each regular file that parses as a temporary of a name `owned`
// accepts and whose mtime is strictly before `olderThan`. An entry already gone is ignored; the
// first other error is kept while the sweep goes on with the rest.
FileStatus sweepTemporaries(const UniqueFd& directory, const std::function<bool(std::string_view)>& owned,
                            const struct timespec& olderThan, SystemCalls& calls) {
  const ListResult listed = listNames(directory);
  if (!listed.ok()) {
    return *listed.error;
  }
  FileStatus outcome;
  for (const std::string& name : listed.names) {
    const std::optional<std::string_view> target = temporaryTarget(name);
    if (!target || !owned(*target)) {
      continue;
    }
    struct stat status {};
    if (calls.fstatat(directory.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT && outcome.ok()) {
        outcome = systemError("cannot inspect temporary file");
      }
      continue;
    }
    // A temporary modified at or after the cutoff may belong to a write still in progress, so it
    // is kept; links and directories with a temporary's name are never removed.
    if (!S_ISREG(status.st_mode) || !before(status.st_mtim, olderThan)) {
      continue;
    }
    if (calls.unlinkat(directory.get(), name.c_str(), 0) != 0 && errno != ENOENT && outcome.ok()) {
      outcome = systemError("cannot remove temporary file");
    }
  }
  return outcome;
}

// Accepts every target name.
bool everyFile(std::string_view /*name*/) { return true; }

}  // namespace

FileStatus sweepStaleTemporaries(const UniqueFd& directory, const struct timespec& olderThan, SystemCalls& calls) {
  return sweepTemporaries(directory, everyFile, olderThan, calls);
}

// The cutoff defaults to the start of this process, so only files last modified before this
// process began are removed.
FileStatus sweepStaleTemporaries(const UniqueFd& directory, SystemCalls& calls) {
  return sweepTemporaries(directory, everyFile, kProcessStart, calls);
}

// Like the overload above, but only temporaries whose target `owned` accepts are considered.
FileStatus sweepStaleTemporariesOf(const UniqueFd& directory, const std::function<bool(std::string_view)>& owned,
                                   SystemCalls& calls) {
  return sweepTemporaries(directory, owned, kProcessStart, calls);
}

// Uses the libc calls directly rather than SystemCalls. Returns the entry names other than "." and
// "..", sorted, since readdir order is unspecified.
ListResult listNames(const UniqueFd& directory) {
  ListResult result;
  if (!directory.valid()) {
    result.error = FileError{EBADF, "invalid directory"};
    return result;
  }
  // fdopendir takes over its descriptor and shares the read position, so give it a fresh one.
  const int fd = ::openat(directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    result.error = systemError("cannot open directory");
    return result;
  }
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    result.error = systemError("cannot list directory");
    ::close(fd);
    return result;
  }
  for (;;) {
    // Cleared so that a null from readdir can tell the end of the directory from an error.
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) {
      if (errno != 0) {
        result.error = systemError("cannot list directory");
        // On an error the names are dropped, so a caller never acts on a partial listing.
        result.names.clear();
      }
      break;
    }
    const std::string_view entryName(entry->d_name);
    if (entryName != "." && entryName != "..") {
      result.names.emplace_back(entryName);
    }
  }
  ::closedir(stream);
  std::sort(result.names.begin(), result.names.end());
  return result;
}

}  // namespace jix::platform
