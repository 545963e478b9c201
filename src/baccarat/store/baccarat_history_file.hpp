#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "baccarat/model/t9_baccarat_history.hpp"
#include "baccarat/store/baccarat_round_records.hpp"
#include "baccarat/store/jix_baccarat_platform.hpp"
#include "platform/files.hpp"
#include "platform/store_folder.hpp"

namespace jix::baccarat {

// The round history file of the origin the table store follows, in the profile directory, and
// the lock and file stamps under which every file of that directory (this one, the guide journal
// and the ladder journal) is read and written. It owns the file's failure state; the records
// themselves stay with the store, which hands them in to be written and adopts what was written.
//
// The history may be written on the store's writer thread (writeSnapshot) while the main thread
// reads or writes the other files of the folder. The folder, its lock (taken per operation, after
// the in-process mutex that makes a second thread of this process wait instead of failing as
// busy), the sweep and the bounded reads and atomic writes are the platform's store folder's; this
// class keeps what is particular to the history and its journals. The file state that decides
// whether a write must read the file first (stamp, blocked load, merged write) belongs to
// whichever thread holds the lock; the store waits for its writer before it selects, forgets,
// loads or writes the history on the main thread. The failure flag of the history stays here, not
// in the folder: the journals' writes share the folder, and a write on the writer thread leaves
// the main thread's flags to settle().
class BaccaratHistoryFile {
 public:
  // History, guide and ladder files: bounded before decoding and before writing.
  static constexpr std::size_t kMaxFileBytes = 2'000'000;
  static constexpr std::size_t kMaxConflicts = BaccaratRoundRecords::kMaxConflicts;
  static constexpr std::string_view kLockName = ".t9-public-history.lock";
  // The history's own limit on clock skew: no record may have been observed later than this
  // after the reading.
  static constexpr std::int64_t kLatestObservationMs = 6'000;

  // A failure of the profile directory's files, carried inside the store only.
  struct Failure : std::exception {
    explicit Failure(T9HistoryStorageError kind) : error(kind) {}
    [[nodiscard]] const char* what() const noexcept override { return "baccarat history storage"; }
    T9HistoryStorageError error;
  };

  // `<base>/<relative>`: the data folder (absolute) and "members/<profileKey>" below it.
  using Location = platform::StoreFolder::Location;

  // What a write puts in the file, and the conflict list, in its recorded order, that memory
  // takes after it.
  struct Merged {
    T9BaccaratHistory document;
    BaccaratRoundConflicts conflicts;
  };

  // What one write takes from memory, copied on the main thread so that the write can run on
  // another; `now` bounds the observation times of a file read back.
  struct Snapshot {
    std::vector<T9BaccaratRound> records;
    BaccaratRoundConflicts conflicts{kMaxConflicts};
    bool review = false;
    std::int64_t now = 0;
  };
  // How a write of a snapshot ended: what memory must adopt when the file now holds other records,
  // conflicts or review flag than the snapshot (after a merge, or a reordering of records observed
  // at the same time); nothing when the file holds the snapshot itself.
  struct Written {
    bool ok = false;
    std::optional<Merged> merged;
  };

  // Every file operation goes through `calls`.
  explicit BaccaratHistoryFile(platform::SystemCalls& calls) : folder_(calls, std::string(kLockName), kMaxFileBytes) {}

  // ---- The profile directory ------------------------------------------------------------------

  [[nodiscard]] const std::optional<Location>& location() const { return folder_.location(); }
  // Nothing: the history lives in memory only.
  void setLocation(std::optional<Location> location) { folder_.setLocation(std::move(location)); }

  // The profile directory, created when missing. Throws Failure(io).
  [[nodiscard]] platform::UniqueFd openDirectory() const;
  [[nodiscard]] platform::UniqueFd openDirectory(const Location& location) const;
  // Removes the temporary files that writes killed in an earlier process left in the directory,
  // once per location set.
  void sweep();

  // Runs `body` with the profile directory open and its lock held. Throws Failure (busy when the
  // lock is held elsewhere, io otherwise) or whatever `body` throws.
  template <typename Body>
  auto withLock(Body&& body) const -> decltype(body(std::declval<const platform::UniqueFd&>())) {
    if (!location()) {
      throw Failure(T9HistoryStorageError::io);
    }
    return withLockAt(*location(), std::forward<Body>(body));
  }
  // The same in the directory of `location`, which need not be the current one.
  template <typename Body>
  auto withLockAt(const Location& location, Body&& body) const
      -> decltype(body(std::declval<const platform::UniqueFd&>())) {
    const platform::StoreFolder::Hold held = folder_.hold(location);
    if (!held.held()) {
      throw Failure(held.failure().error == platform::StoreFolderError::busy ? T9HistoryStorageError::busy
                                                                             : T9HistoryStorageError::io);
    }
    return body(held.directory());
  }

  // The stamp of `name` in the directory; nothing when it does not exist. Throws Failure (io, or
  // invalid for a link, something other than a regular file, an empty file or one over the cap).
  [[nodiscard]] std::optional<T9HistoryFileStamp> stamp(const platform::UniqueFd& directory,
                                                        const std::string& name) const;
  // The whole of `name`, bounded by the cap. Throws Failure (invalid when it vanished or grew
  // over the cap, io otherwise).
  [[nodiscard]] std::string read(const platform::UniqueFd& directory, const std::string& name) const;
  // Reads and decodes the journal `name`: a type with decode(text, maxBytes) and valid(). Throws
  // Failure (invalid when it does not decode or breaks its own rules, as read() otherwise).
  template <typename Journal>
  [[nodiscard]] Journal readJournal(const platform::UniqueFd& directory, const std::string& name) const {
    auto journal = Journal::decode(read(directory, name), kMaxFileBytes);
    if (!journal || !journal->valid()) {
      throw Failure(T9HistoryStorageError::invalid);
    }
    return std::move(*journal);
  }
  // Writes `bytes` whole in place of `name`, with fsync of the file and the directory. Throws
  // Failure (invalid over the cap, io when the write fails).
  void write(const platform::UniqueFd& directory, const std::string& name, const std::string& bytes) const;

  // ---- The history file of the current origin -------------------------------------------------

  [[nodiscard]] bool inUse() const { return name_.has_value(); }
  [[nodiscard]] const std::optional<std::string>& name() const { return name_; }
  [[nodiscard]] const std::optional<std::string>& origin() const { return origin_; }
  [[nodiscard]] bool dirty() const { return dirty_; }
  [[nodiscard]] bool saveFailed() const { return saveFailed_; }
  [[nodiscard]] bool loadBlocked() const { return loadBlocked_; }
  void markDirty() { dirty_ = true; }

  // Points at the history file `name` of `origin`, whose round ids have the form of `platform`,
  // with every flag cleared. Nothing is read yet.
  void select(std::string name, std::string origin, JixBaccaratPlatform platform);
  // No file in use; the location stays.
  void forget();

  // Reads the file under the lock. Nothing when it is absent or cannot be read; a failed read
  // sets the failure flags and blocks the next write until the file reads again. The records come
  // in record order.
  std::optional<T9BaccaratHistory> load(std::int64_t now);
  // Everything a read of the current file needs, copied, so that the read can run on another
  // thread while the main thread moves on to another profile or origin.
  struct Target {
    Location location;
    std::string name;
    std::string origin;
    JixBaccaratPlatform platform = JixBaccaratPlatform::t9;
  };
  // What a read of a target found: the history (nothing when the file is absent), the file's
  // stamp, or that it could not be read.
  struct Loaded {
    bool ok = false;
    std::optional<T9BaccaratHistory> history;
    std::optional<T9HistoryFileStamp> stamp;
  };
  // The current file as a target; nothing when no file is in use or no location is set.
  [[nodiscard]] std::optional<Target> target() const;
  // load() in two halves, for the writer thread: the read of a target, which touches none of this
  // object's file state and may run on any thread, and adopt(), on the main thread, which takes
  // its end (the stamp, or the failure flags) and hands back the history. Only a read of the
  // file still selected may be adopted.
  [[nodiscard]] Loaded read(const Target& target, std::int64_t now) const;
  std::optional<T9BaccaratHistory> adopt(Loaded loaded);

  // Writes `records` under the lock, merged with the file when it changed since the last read or
  // write (or could not be read), and returns what was written; nothing on any failure, which
  // leaves the file untouched and sets the failure flag.
  std::optional<Merged> save(const BaccaratRoundRecords& records, std::int64_t now);

  // The same write in two halves, for the writer thread: the copy of memory, taken on the main
  // thread, and the write of that copy, on the writer. The write leaves the main thread's flags
  // alone; settle() takes its end on the main thread, `current` telling whether memory is still
  // what was copied.
  [[nodiscard]] static Snapshot snapshot(const BaccaratRoundRecords& records, std::int64_t now);
  [[nodiscard]] Written writeSnapshot(const Snapshot& copy);
  void settle(const Written& written, bool current);

  // What a write puts in the file: the records in memory united with those of `disk` by round
  // key (equal results keep the earlier observation; different ones turn the key into a
  // conflict), without any disputed key, in record order, the newest kMaxRecords. The conflict
  // list keeps the order its keys were recorded in: memory's first, then those only the file
  // holds, then those the merge finds; past its cap the oldest go. Pure.
  [[nodiscard]] static Merged merge(const BaccaratRoundRecords& records, const std::optional<T9BaccaratHistory>& disk,
                                    const std::string& origin);
  [[nodiscard]] static Merged merge(std::span<const T9BaccaratRound> records, const BaccaratRoundConflicts& conflicts,
                                    bool review, const std::optional<T9BaccaratHistory>& disk,
                                    const std::string& origin);
  // Ascending observation time, equal times by round key.
  static void sortRecords(std::vector<T9BaccaratRound>& records);
  // Whether `key` is a round key that a history file of a `platform` origin may hold.
  [[nodiscard]] static bool validRoundKey(std::string_view key, JixBaccaratPlatform platform);

 private:
  // The validating read of the current file; nothing when it does not exist. Throws.
  [[nodiscard]] std::pair<std::optional<T9BaccaratHistory>, std::optional<T9HistoryFileStamp>> readHistory(
      const platform::UniqueFd& directory, std::int64_t now) const;
  // The same of any file and origin; uses no file state of this object.
  [[nodiscard]] std::pair<std::optional<T9BaccaratHistory>, std::optional<T9HistoryFileStamp>> readHistory(
      const platform::UniqueFd& directory, const std::string& name, const std::string& origin,
      JixBaccaratPlatform platform, std::int64_t now) const;
  [[nodiscard]] static bool validHistory(const T9BaccaratHistory& history, const std::string& origin,
                                         JixBaccaratPlatform platform, std::int64_t now);

  platform::StoreFolder folder_;
  std::optional<std::string> name_;
  std::optional<std::string> origin_;
  JixBaccaratPlatform platform_ = JixBaccaratPlatform::t9;
  bool dirty_ = false;
  // The last read failed: the next write must read the file first, and fails while it cannot.
  bool loadBlocked_ = false;
  bool saveFailed_ = false;
  // The file as last read or written; nothing when it was absent.
  std::optional<T9HistoryFileStamp> stamp_;
  // The last write of a snapshot put more in the file than the snapshot held, and memory may not
  // have taken it (it had changed meanwhile): the next write must read the file and merge again.
  bool mergedUnseen_ = false;
};

}  // namespace jix::baccarat
