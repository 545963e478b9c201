#include "slots/store/rsg_round_files.hpp"

#include <cerrno>

namespace jix::slots {

void RsgRoundFiles::select(std::optional<Location> location) { folder_.setLocation(std::move(location)); }

RsgRoundFiles::Attach RsgRoundFiles::attach(platform::CreateMissing create) {
  if (!folder_.location()) return Attach::failed;
  // Once the lock is held, the folder sweeps: every file of these names is written through the
  // file layer, and the lock says no other writer is at work here.
  const auto refused = folder_.attach(create);
  if (!refused) return Attach::ready;
  if (refused->error == platform::StoreFolderError::busy) return Attach::busy;
  // Only a folder that could not be opened is absent; a lock file that is missing is a failure.
  if (!folder_.directory().valid() && refused->detail.code == ENOENT) return Attach::absent;
  return Attach::failed;
}

platform::ReadResult RsgRoundFiles::read(std::string_view name) {
  if (!folder_.directory().valid()) {
    platform::ReadResult missing;
    missing.status = platform::ReadStatus::missing;
    return missing;
  }
  return folder_.read(folder_.directory(), name);
}

bool RsgRoundFiles::write(std::string_view name, std::string_view bytes) {
  if (bytes.size() > kMaxFileBytes) return false;
  if (attach(platform::CreateMissing::yes) != Attach::ready) return false;
  return folder_.replace(folder_.directory(), name, bytes).ok();
}

}  // namespace jix::slots
