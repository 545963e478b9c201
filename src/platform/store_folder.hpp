#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.hpp"

namespace jix::platform {

// Why a store folder could not be used. Each store maps it to its own error type.
enum class StoreFolderError {
  busy,     // another holder has the folder's lock: an answer, never a wait
  io,       // the folder or its lock file could not be opened, created or locked
  invalid,  // a name or a size the folder refuses before anything is touched
};

// A refusal with the file layer's detail, for logs; the detail never holds file contents.
struct StoreFolderFailure {
  StoreFolderError error = StoreFolderError::io;
  FileError detail;
};

// The folder of one store's files in a profile, and everything every store does with it: the
// folder opened strictly below a trusted base (created 0700 when missing), the lock file that
// keeps a second writer out, the sweep of the temporaries a killed write left behind, bounded
// reads and atomic replaces of named files. Every file operation goes through the given
// system-call seam. Whether a write failed is the owner's to remember: each owner's failure state
// also covers refusals of its own that never reach the folder.
//
// A store either locks the folder for each operation (withLock, hold) or holds the lock from its
// load until it switches away (attach). flock locks belong to an open file description, so two
// threads of this process taking the lock each through their own descriptor would see each other
// as another process and fail as busy: a per-operation holder therefore takes an in-process mutex
// first, and a second thread of this process waits for the first instead of failing.
class StoreFolder {
 public:
  // `<base>/<relative>`: an absolute folder the user's system chose, followed as any program
  // follows it, and a path below it opened strictly ("members/<profileKey>"; empty for the base
  // folder itself).
  struct Location {
    std::string base;
    std::string relative;

    friend bool operator==(const Location&, const Location&) = default;
  };

  // The folder opened, or why it was not.
  struct Opened {
    UniqueFd directory;
    std::optional<StoreFolderFailure> failure;

    [[nodiscard]] bool ok() const { return directory.valid(); }
  };

  // The folder open with its mutex and lock held, for as long as this lives; or why not.
  class Hold {
   public:
    Hold(Hold&&) noexcept = default;
    Hold& operator=(Hold&&) noexcept = default;

    [[nodiscard]] bool held() const { return !failure_.has_value(); }
    // Meaningful when !held().
    [[nodiscard]] const StoreFolderFailure& failure() const { return *failure_; }
    [[nodiscard]] const UniqueFd& directory() const { return borrowed_ != nullptr ? *borrowed_ : owned_; }

   private:
    friend class StoreFolder;
    Hold() = default;

    // Released last: the file lock goes before another thread may take it.
    std::unique_lock<std::mutex> guard_;
    UniqueFd owned_;
    const UniqueFd* borrowed_ = nullptr;  // a folder the caller opened, instead of owned_
    FileLock lock_;
    std::optional<StoreFolderFailure> failure_;
  };

  // Whether a file name belongs to the owner, for the sweep of a folder it does not write alone.
  using OwnedFiles = std::function<bool(std::string_view)>;

  // Files of this folder are at most `maxFileBytes` long, read or written; `lockName` is the lock
  // file inside it, never removed (empty for a folder that is never locked). With `owned`, the
  // sweep removes only the temporaries of the files it accepts.
  StoreFolder(SystemCalls& calls, std::string lockName, std::size_t maxFileBytes, OwnedFiles owned = {})
      : calls_(calls), lockName_(std::move(lockName)), maxFileBytes_(maxFileBytes), owned_(std::move(owned)) {}
  StoreFolder(const StoreFolder&) = delete;
  StoreFolder& operator=(const StoreFolder&) = delete;

  [[nodiscard]] SystemCalls& calls() const { return calls_; }
  [[nodiscard]] const std::string& lockName() const { return lockName_; }
  [[nodiscard]] std::size_t maxFileBytes() const { return maxFileBytes_; }

  // ---- Where ------------------------------------------------------------------------------------

  [[nodiscard]] const std::optional<Location>& location() const { return location_; }
  // Points at another folder, or at none: gives up a held lock, and the next sweep runs again.
  void setLocation(std::optional<Location> location);
  // The same, with the lock file of that folder named `lockName`: for a folder shared by several
  // owners (one profile's rules beside another's), each locking its own part under its own name.
  void setLocation(std::optional<Location> location, std::string lockName);

  // The folder of the current location; io when there is none.
  [[nodiscard]] Opened open(CreateMissing create = CreateMissing::yes) const;
  // The folder of `location`, which need not be the current one.
  [[nodiscard]] Opened open(const Location& location, CreateMissing create = CreateMissing::yes) const;

  // ---- The lock for one operation ---------------------------------------------------------------

  // The folder of the current location (or of `location`, or the folder `directory` a caller
  // opened itself) with the in-process mutex and then the lock file held. Busy when another open
  // lock file holds the lock, io when the folder or the lock file cannot be used; a folder that
  // does not exist with CreateMissing::no is io with the detail's code ENOENT.
  [[nodiscard]] Hold hold(CreateMissing create = CreateMissing::yes) const;
  [[nodiscard]] Hold hold(const Location& location, CreateMissing create = CreateMissing::yes) const;
  [[nodiscard]] Hold holdIn(const UniqueFd& directory) const;

  // Runs `body(directory)` while hold() holds; nothing when it ran, the failure when it did not.
  template <typename Body>
  std::optional<StoreFolderFailure> withLock(Body&& body) const {
    const Hold held = hold();
    if (!held.held()) {
      return held.failure();
    }
    std::forward<Body>(body)(held.directory());
    return std::nullopt;
  }

  // ---- The lock held from a load until the store switches away ---------------------------------

  // Opens the folder of the current location and takes its lock, kept until detach() or another
  // location, then sweeps once: the lock says no other writer is at work here. Without a
  // location, or when the folder cannot be opened, io; a folder that does not exist with
  // CreateMissing::no is io with the detail's code ENOENT. Once attached, answers at once without
  // touching the disk. The folder stays open when the lock is busy or fails, so that a later
  // attach only asks for the lock again.
  std::optional<StoreFolderFailure> attach(CreateMissing create = CreateMissing::yes);
  // Gives up the held lock and the folder; the next sweep runs again.
  void detach();
  [[nodiscard]] bool attached() const { return lock_.held(); }
  // The folder attach() opened; invalid before.
  [[nodiscard]] const UniqueFd& directory() const { return directory_; }

  // ---- Files ------------------------------------------------------------------------------------

  // Removes the temporary files that writes killed in an earlier process left in `directory`,
  // once after each setLocation or detach; later calls do nothing. A store sweeps only where no
  // other writer of this process can be at work: under its lock, or in a folder it alone writes.
  // True for the call that swept, so that an owner can sweep its own subfolders at the same time.
  bool sweepOnce(const UniqueFd& directory);
  // The same in the folder of the current location, opened for it; a folder that cannot be
  // opened now is left to the first read or write that needs it.
  void sweepOnce();

  // The whole of `name`, at most maxFileBytes() (platform::readFile).
  [[nodiscard]] ReadResult read(const UniqueFd& directory, std::string_view name) const;
  // Replaces `name` with `bytes` whole, through a temporary sibling with fsync of the file and
  // the folder (platform::replaceFile), refusing more than maxFileBytes().
  FileStatus replace(const UniqueFd& directory, std::string_view name, std::string_view bytes) const;
  // Removes `name` and fsyncs the folder; a missing file counts as removed.
  FileStatus remove(const UniqueFd& directory, std::string_view name) const;

 private:
  [[nodiscard]] Hold lockIn(Hold held) const;

  SystemCalls& calls_;
  std::string lockName_;
  std::size_t maxFileBytes_;
  OwnedFiles owned_;
  std::optional<Location> location_;
  UniqueFd directory_;
  FileLock lock_;
  bool swept_ = false;
  mutable std::mutex holder_;
};

}  // namespace jix::platform
