/*
 * Keeps one store's folder: it opens the folder below a trusted base, takes its lock file, sweeps
 * stale temporaries and passes bounded reads, replaces and removes to the file layer through the
 * system-call seam. There are two lock paths. hold and holdIn take the in-process mutex, then open
 * the folder and lock it through lockIn, for one operation. attach opens and locks once, keeping
 * directory_ and lock_ until detach or setLocation. swept_ lets the sweep run at most once per
 * location, and detach resets it.
 */
#include "platform/store_folder.hpp"

#include <cerrno>

namespace jix::platform {

namespace {

// Every open or lock failure other than a busy lock is reported as io, keeping the file layer's
// detail.
StoreFolderFailure folderIoFailure(FileError detail) {
  return StoreFolderFailure{StoreFolderError::io, std::move(detail)};
}

}  // namespace

// detach runs first, so the old folder's lock and descriptor are released and swept_ is cleared
// before the new location is stored.
void StoreFolder::setLocation(std::optional<Location> location) {
  detach();
  location_ = std::move(location);
}

// lockName_ changes only after the detach inside setLocation has released the lock under the old
// name.
void StoreFolder::setLocation(std::optional<Location> location, std::string lockName) {
  setLocation(std::move(location));
  lockName_ = std::move(lockName);
}

// Without a location the result has no descriptor, so ok() is false, and the failure carries
// EINVAL.
StoreFolder::Opened StoreFolder::open(CreateMissing create) const {
  if (!location_) {
    return Opened{UniqueFd(), folderIoFailure(FileError{EINVAL, "no folder chosen"})};
  }
  return open(*location_, create);
}

StoreFolder::Opened StoreFolder::open(const Location& location, CreateMissing create) const {
  DirectoryResult base = openTrustedDirectory(location.base, create, calls_);
  if (!base.ok()) {
    return Opened{UniqueFd(), folderIoFailure(std::move(base.error))};
  }
  // An empty relative path means the base folder itself, so no second open is made.
  if (location.relative.empty()) {
    return Opened{std::move(base.directory), std::nullopt};
  }
  DirectoryResult folder = openDirectory(base.directory, location.relative, create, calls_);
  if (!folder.ok()) {
    return Opened{UniqueFd(), folderIoFailure(std::move(folder.error))};
  }
  return Opened{std::move(folder.directory), std::nullopt};
}

StoreFolder::Hold StoreFolder::hold(CreateMissing create) const {
  if (!location_) {
    Hold refused;
    refused.failure_ = folderIoFailure(FileError{EINVAL, "no folder chosen"});
    return refused;
  }
  return hold(*location_, create);
}

StoreFolder::Hold StoreFolder::hold(const Location& location, CreateMissing create) const {
  Hold held;
  // The mutex comes before the folder is opened, as before the lock: a second thread of this
  // process waits here for the first one's whole operation.
  held.guard_ = std::unique_lock(holder_);
  Opened opened = open(location, create);
  if (!opened.ok()) {
    held.failure_ = std::move(opened.failure);
    return held;
  }
  held.owned_ = std::move(opened.directory);
  return lockIn(std::move(held));
}

// The caller's descriptor is borrowed, not owned. directory() points at it, so it must outlive the
// returned Hold.
StoreFolder::Hold StoreFolder::holdIn(const UniqueFd& directory) const {
  Hold held;
  held.guard_ = std::unique_lock(holder_);
  held.borrowed_ = &directory;
  return lockIn(std::move(held));
}

// The lock's result separates busy from other failures. The Hold is returned either way, so its
// mutex guard is released when the caller drops it.
StoreFolder::Hold StoreFolder::lockIn(Hold held) const {
  held.lock_ = FileLock::tryAcquire(held.directory(), lockName_, calls_);
  if (held.lock_.result() == LockResult::busy) {
    held.failure_ = StoreFolderFailure{StoreFolderError::busy, held.lock_.error()};
  } else if (!held.lock_.held()) {
    held.failure_ = folderIoFailure(held.lock_.error());
  }
  return held;
}

std::optional<StoreFolderFailure> StoreFolder::attach(CreateMissing create) {
  if (!location_) {
    return folderIoFailure(FileError{EINVAL, "no folder chosen"});
  }
  // When the lock is already held, this answers without touching the disk.
  if (lock_.held()) {
    return std::nullopt;
  }
  // A folder left open by an earlier busy or failed attempt is reused, and only the lock is asked
  // for again.
  if (!directory_.valid()) {
    Opened opened = open(*location_, create);
    if (!opened.ok()) {
      return opened.failure;
    }
    directory_ = std::move(opened.directory);
  }
  lock_ = FileLock::tryAcquire(directory_, lockName_, calls_);
  if (lock_.result() == LockResult::busy) {
    return StoreFolderFailure{StoreFolderError::busy, lock_.error()};
  }
  if (!lock_.held()) {
    return folderIoFailure(lock_.error());
  }
  (void)sweepOnce(directory_);
  // The sweep's result is ignored: attach succeeds once the lock is held.
  return std::nullopt;
}

void StoreFolder::detach() {
  lock_.release();
  lock_ = FileLock();
  directory_.reset();
  swept_ = false;
}

// swept_ is set before sweeping, so a failed removal is retried only after the next setLocation or
// detach.
bool StoreFolder::sweepOnce(const UniqueFd& directory) {
  if (swept_) {
    return false;
  }
  swept_ = true;
  // Only temporaries older than this process go, and all of those are there at the first sweep;
  // a failure to remove one changes nothing else, and the next selection of the folder tries again.
  if (owned_) {
    (void)sweepStaleTemporariesOf(directory, owned_, calls_);
  } else {
    (void)sweepStaleTemporaries(directory, calls_);
  }
  return true;
}

void StoreFolder::sweepOnce() {
  if (swept_) {
    return;
  }
  const Opened opened = open();
  if (!opened.ok()) {
    // A folder that cannot be opened still marks the sweep done, so later calls do not retry the
    // open.
    swept_ = true;
    return;
  }
  (void)sweepOnce(opened.directory);
}

ReadResult StoreFolder::read(const UniqueFd& directory, std::string_view name) const {
  return readFile(directory, name, maxFileBytes_, calls_);
}

FileStatus StoreFolder::replace(const UniqueFd& directory, std::string_view name, std::string_view bytes) const {
  return replaceFile(directory, name, bytes, maxFileBytes_, calls_);
}

FileStatus StoreFolder::remove(const UniqueFd& directory, std::string_view name) const {
  return removeFile(directory, name, calls_);
}

}  // namespace jix::platform
