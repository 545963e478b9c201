#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.hpp"
#include "platform/store_folder.hpp"

namespace jix::slots {

// The RSG ledger's files in one profile directory, and the lock under which the ledger reads and
// writes them. The ledger rewrites its files whole from memory, so a second writer of the same
// profile (another process) would silently undo its saves: the lock is held from the load until
// the ledger switches away, and a lock held elsewhere makes the profile unusable here.
class RsgRoundFiles {
 public:
  static constexpr std::size_t kMaxFileBytes = 20'000'000;
  static constexpr std::string_view kLockName = ".rsg-rounds.lock";

  // `<base>/<relative>`: the data folder (absolute) and "members/<profileKey>" below it.
  using Location = platform::StoreFolder::Location;

  enum class Attach {
    absent,  // the directory does not exist yet (and was not to be created)
    ready,   // open, locked, stale temporaries swept
    busy,    // another holder has the lock
    failed,  // the directory or the lock could not be opened
  };

  explicit RsgRoundFiles(platform::SystemCalls& calls) : folder_(calls, std::string(kLockName), kMaxFileBytes) {}

  // Points at a profile directory, or at none; gives up the directory and lock held before.
  void select(std::optional<Location> location);
  [[nodiscard]] bool hasLocation() const { return folder_.location().has_value(); }
  [[nodiscard]] bool attached() const { return folder_.attached(); }

  // Opens the directory (creating it 0700 with CreateMissing::yes) and takes its lock, once;
  // afterwards the answer is ready without touching the disk.
  Attach attach(platform::CreateMissing create);

  // Reads `name` whole, bounded by kMaxFileBytes. Missing when the directory does not exist.
  [[nodiscard]] platform::ReadResult read(std::string_view name);
  // Replaces `name` atomically (temporary sibling, fsync, rename, directory fsync, 0600),
  // creating the directory first. False on any failure, which leaves the old file as it was.
  [[nodiscard]] bool write(std::string_view name, std::string_view bytes);

 private:
  platform::StoreFolder folder_;
};

}  // namespace jix::slots
