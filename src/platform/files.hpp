#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/uuid.hpp"

// The one road to the disk for every store. Directories are opened one component at a time
// without following symbolic links, files are read only after fstat says they are what we expect,
// and every file is written whole through a temporary sibling, fsync and rename, so that neither a
// planted link nor a power loss can leave a store reading something it did not write.
namespace jix::platform {

// The system calls the helpers below make, behind one interface so that tests can make any single
// step fail. Each member has the meaning and the return convention of the POSIX call it is named
// after (-1 and errno on failure). Closing is not part of the seam: descriptors are owned by
// UniqueFd, which closes them directly.
class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  virtual int open(const char* path, int flags, mode_t mode);
  virtual int openat(int directoryFd, const char* name, int flags, mode_t mode);
  virtual ssize_t read(int fd, void* buffer, std::size_t size);
  virtual ssize_t write(int fd, const void* buffer, std::size_t size);
  virtual int fstat(int fd, struct stat* status);
  virtual int fstatat(int directoryFd, const char* name, struct stat* status, int flags);
  virtual int fchmod(int fd, mode_t mode);
  virtual int fsync(int fd);
  virtual int renameat(int fromDirectoryFd, const char* fromName, int toDirectoryFd, const char* toName);
  virtual int unlinkat(int directoryFd, const char* name, int flags);
  virtual int mkdirat(int directoryFd, const char* name, mode_t mode);
  virtual int flock(int fd, int operation);
  virtual ssize_t getrandom(void* buffer, std::size_t size, unsigned flags);

  // The calls of the running system; shared, stateless.
  static SystemCalls& real();
};

// Owns one file descriptor and closes it when it goes away. Move-only.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  // Gives up ownership without closing.
  int release();
  // Closes the descriptor held, if any, and takes `fd`.
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Why a file operation failed. `code` is the errno of the failed call, or 0 when the refusal is
// ours (a link where a file belongs, a file that changed size while read). `reason` is a short
// English text naming the step; it never holds file contents.
struct FileError {
  int code = 0;
  std::string reason;

  // `reason`, followed by the system's text for `code` when there is one; for logs.
  [[nodiscard]] std::string describe() const;
};

// Success, or the error that stopped an operation.
class [[nodiscard]] FileStatus {
 public:
  FileStatus() = default;                                    // success
  FileStatus(FileError error) : error_(std::move(error)) {}  // NOLINT: a failure converts implicitly

  [[nodiscard]] bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only meaningful when !ok().
  [[nodiscard]] const FileError& error() const { return *error_; }

 private:
  std::optional<FileError> error_;
};

enum class CreateMissing { no, yes };

// A directory descriptor, or why it could not be opened.
struct DirectoryResult {
  UniqueFd directory;
  FileError error;  // meaningful only when !directory

  [[nodiscard]] bool ok() const { return directory.valid(); }
};

// True when `name` can name an entry directly inside a directory: not empty, not "." or "..",
// no '/' and no NUL byte.
[[nodiscard]] bool isPlainName(std::string_view name);

// Opens `relativePath` ("members/abc") under `base`, one component at a time, refusing symbolic
// links and anything that is not a directory. Empty components, "." and "..", a leading '/' and
// NUL bytes are refused, so the result is always inside `base`. With CreateMissing::yes, missing
// components are created with mode 0700 whatever the umask.
[[nodiscard]] DirectoryResult openDirectory(const UniqueFd& base, std::string_view relativePath, CreateMissing create,
                                            SystemCalls& calls = SystemCalls::real());

// Opens the absolute directory `absolutePath` from "/" down, one component at a time, with the
// same rules as openDirectory (a symbolic link anywhere on the path is refused). Repeated and
// trailing slashes are tolerated; "." and ".." are not.
[[nodiscard]] DirectoryResult openRootDirectory(std::string_view absolutePath, CreateMissing create,
                                                SystemCalls& calls = SystemCalls::real());

// Opens the absolute directory `absolutePath` that the user or the system chose (an XDG base
// directory, the resources folder), following symbolic links on the way as any program would:
// homes and data folders often live behind links. Missing components are created 0700 with
// CreateMissing::yes. Everything a store keeps below it is opened with openDirectory, strictly.
[[nodiscard]] DirectoryResult openTrustedDirectory(std::string_view absolutePath, CreateMissing create,
                                                   SystemCalls& calls = SystemCalls::real());

// Opens the directory named by the absolute `path` itself, with O_DIRECTORY, O_NOFOLLOW and
// O_CLOEXEC in one call: a symbolic link or anything but a directory in the last component is
// refused, while the components above it resolve as the system resolves them. For a directory a
// caller was given by path and must not be redirected at its final step.
[[nodiscard]] DirectoryResult openDirectoryNoFollow(std::string_view absolutePath,
                                                    SystemCalls& calls = SystemCalls::real());

// Creates the absolute directory `absolutePath` with its missing parents, each 0700 whatever the
// umask. Existing components are followed as openTrustedDirectory follows them. The parent of every
// directory created here is flushed, so that the new entry, and everything later made durable
// inside it, survives a power loss. An existing directory is success.
FileStatus createDirectories(std::string_view absolutePath, SystemCalls& calls = SystemCalls::real());

// Gives the open directory or regular file `entry` the owner-only mode of its kind (0700 or 0600)
// whatever mode it was found in: for what a store takes over rather than creates, which an older
// version, a copy or another program may have left open to every local user. Only an entry of the
// process's own user is changed: one of another user is refused (its owner could open it up
// again at any time, and changing it is not ours to do), as is anything but a directory or a
// regular file. The mode is set through the descriptor, so it lands on what was opened.
FileStatus restrictToOwner(const UniqueFd& entry, SystemCalls& calls = SystemCalls::real());

// The same for the entry `name` of `directory`, opened without following a link: a link in its
// place is refused, never its target changed. A missing entry is success with CreateMissing::no
// (there is nothing to protect yet); with CreateMissing::yes it is created as an empty regular
// file, 0600 whatever the umask, for a file another program fills in later and whose mode it
// keeps, so that it is never readable by others, not even in the moment after it is made.
FileStatus restrictToOwner(const UniqueFd& directory, std::string_view name, CreateMissing create,
                           SystemCalls& calls = SystemCalls::real());

// Creates the absolute directory `absolutePath` as createDirectories does, opens it as
// openDirectoryNoFollow does and restricts it as restrictToOwner does: for a folder the user's
// system places (under an XDG base directory) that must be owner-only whenever it is used, also
// when it was found with another mode. A link in its last component is refused.
[[nodiscard]] DirectoryResult openOwnerOnlyDirectory(std::string_view absolutePath,
                                                     SystemCalls& calls = SystemCalls::real());

// fsync of a directory: makes the entries created, renamed or removed in it durable. A failure is
// never retried on the same descriptor, for the same reason as a file's.
FileStatus syncDirectory(const UniqueFd& directory, SystemCalls& calls = SystemCalls::real());

// A random version-4 UUID from the seam's getrandom, for names of temporary files; nothing when
// the kernel supplies no random bytes.
[[nodiscard]] std::optional<Uuid> randomUuid(SystemCalls& calls = SystemCalls::real());

enum class LockResult {
  acquired,
  busy,    // another open lock file holds it; an answer, never a wait
  failed,  // the lock file could not be opened or locked; see error()
};

// flock(LOCK_EX | LOCK_NB) on `file`, asked again only after EINTR: busy when another open file
// description holds the lock, failed (with the reason in `error` when given) for anything else.
// Never waits, so a caller that finds the lock taken can answer at once.
[[nodiscard]] LockResult lockExclusiveNonBlocking(const UniqueFd& file, FileError* error = nullptr,
                                                  SystemCalls& calls = SystemCalls::real());

// An exclusive advisory lock on a named lock file inside a directory, held while this object
// lives. The file is created 0600 when missing and is never removed: removing it would let a
// second process lock a fresh file while the first still holds the old one.
class FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&&) noexcept = default;
  FileLock& operator=(FileLock&&) noexcept = default;

  // Tries once; never blocks. flock locks belong to an open file description, so two FileLocks
  // in one process also exclude each other.
  [[nodiscard]] static FileLock tryAcquire(const UniqueFd& directory, std::string_view name,
                                           SystemCalls& calls = SystemCalls::real());

  [[nodiscard]] LockResult result() const { return result_; }
  [[nodiscard]] bool held() const { return result_ == LockResult::acquired && fd_.valid(); }
  // Meaningful when result() is failed.
  [[nodiscard]] const FileError& error() const { return error_; }
  // Gives the lock up before destruction.
  void release();

 private:
  UniqueFd fd_;
  LockResult result_ = LockResult::failed;
  FileError error_{0, "lock not attempted"};
};

enum class ReadStatus {
  ok,
  missing,   // no entry of that name: a normal state for most stores
  tooLarge,  // larger than the cap; the file is left alone
  error,     // present but unreadable or not a plain file; never overwrite it blindly
};

struct ReadResult {
  ReadStatus status = ReadStatus::error;
  std::string bytes;  // the whole file when status is ok
  FileError error;    // meaningful when status is not ok
};

// Reads the regular file `name` of `directory` when it is at most `maxBytes` bytes. A symbolic
// link, a directory, a device or FIFO, or a file with more than one hard link is refused: another
// name for the same file would let something outside the store change what it reads. A file that
// grows or shrinks while being read is an error.
[[nodiscard]] ReadResult readFile(const UniqueFd& directory, std::string_view name, std::size_t maxBytes,
                                  SystemCalls& calls = SystemCalls::real());

// Replaces `name` in `directory` with exactly `bytes`, mode 0600: a fresh temporary sibling with a
// random name is written, fsynced and renamed over the target, then the directory is fsynced.
// Readers see the old file or the new one, never a mix. A symbolic link or a non-regular file in
// place of the target is refused. Every failure before the rename leaves the old file untouched
// and removes the temporary file; a failure of the final directory fsync is reported although the
// new content is already in place (it may not survive a power loss). A failed fsync is never
// retried: call again to write a fresh temporary file. `maxBytes`, when given, is checked before
// anything is written.
FileStatus replaceFile(const UniqueFd& directory, std::string_view name, std::string_view bytes,
                       std::optional<std::size_t> maxBytes = std::nullopt, SystemCalls& calls = SystemCalls::real());

// Removes the file `name` of `directory` and fsyncs the directory. A missing file counts as
// removed.
FileStatus removeFile(const UniqueFd& directory, std::string_view name, SystemCalls& calls = SystemCalls::real());

// Renames `name` to `name` + "." + `tag` + "-" + random hex digits, so that a file a store cannot
// use is kept for inspection instead of being overwritten or deleted. Stores the new name in
// `newName` when given.
FileStatus moveAside(const UniqueFd& directory, std::string_view name, std::string_view tag,
                     std::string* newName = nullptr, SystemCalls& calls = SystemCalls::real());

// Removes what replaceFile leaves behind when the process is killed while writing: regular files
// of `directory` named "." + a file name + ".tmp-" + random hex digits, last modified before
// `olderThan`. Anything else, also a link or a directory of that name, is left alone. A store
// calls it when it opens its folder; the first failure is reported after the other files were
// tried.
FileStatus sweepStaleTemporaries(const UniqueFd& directory, const struct timespec& olderThan,
                                 SystemCalls& calls = SystemCalls::real());
// The same, for the temporaries older than this process: no write of ours can still be using
// them, since every write of this process made its own.
FileStatus sweepStaleTemporaries(const UniqueFd& directory, SystemCalls& calls = SystemCalls::real());
// The same again, limited to the temporaries of the files whose names `owned` accepts, for a
// store that shares its folder or keeps to its own files: another store's leftovers are that
// store's to judge.
FileStatus sweepStaleTemporariesOf(const UniqueFd& directory, const std::function<bool(std::string_view)>& owned,
                                   SystemCalls& calls = SystemCalls::real());

struct ListResult {
  std::vector<std::string> names;  // sorted; without "." and ".."
  std::optional<FileError> error;

  [[nodiscard]] bool ok() const { return !error.has_value(); }
};

// The names of the entries of `directory`, of any kind.
[[nodiscard]] ListResult listNames(const UniqueFd& directory);

}  // namespace jix::platform
