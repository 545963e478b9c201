#include "slots/stores/rsg_round_files.hpp"

#include <cerrno>

namespace jix::slots {

void RsgRoundFiles::select(std::optional<Location> location) {
  lock_.release();
  lock_ = platform::FileLock();
  directory_.reset();
  location_ = std::move(location);
}

RsgRoundFiles::Attach RsgRoundFiles::attach(platform::CreateMissing create) {
  if (!location_) return Attach::failed;
  if (lock_.held()) return Attach::ready;
  if (!directory_) {
    auto base = platform::openTrustedDirectory(location_->base, create, calls_);
    if (!base.ok()) return base.error.code == ENOENT ? Attach::absent : Attach::failed;
    auto directory = platform::openDirectory(base.directory, location_->relative, create, calls_);
    if (!directory.ok()) return directory.error.code == ENOENT ? Attach::absent : Attach::failed;
    directory_ = std::move(directory.directory);
  }
  lock_ = platform::FileLock::tryAcquire(directory_, kLockName, calls_);
  if (lock_.result() == platform::LockResult::busy) return Attach::busy;
  if (!lock_.held()) return Attach::failed;
  // A process killed while writing leaves its temporary file behind; every file of these names is
  // written through the file layer, and the lock says no other writer is at work here.
  (void)platform::sweepStaleTemporaries(directory_, calls_);
  return Attach::ready;
}

platform::ReadResult RsgRoundFiles::read(std::string_view name) {
  if (!directory_) {
    platform::ReadResult missing;
    missing.status = platform::ReadStatus::missing;
    return missing;
  }
  return platform::readFile(directory_, name, kMaxFileBytes, calls_);
}

bool RsgRoundFiles::write(std::string_view name, std::string_view bytes) {
  if (bytes.size() > kMaxFileBytes) return false;
  if (attach(platform::CreateMissing::yes) != Attach::ready) return false;
  return platform::replaceFile(directory_, name, bytes, kMaxFileBytes, calls_).ok();
}

}  // namespace jix::slots
