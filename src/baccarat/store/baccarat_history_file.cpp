/*
 * Reads, checks, merges and writes one origin's round history file in the profile directory, and
 * provides the stamped reads and capped writes that the journals of that directory also use. Every
 * read of the history goes through readHistory, which stamps the file before and after reading it,
 * parses it and checks it against the origin, the platform and the clock. A write merges memory
 * with the file whenever the stored stamp no longer matches, a load failed, or an earlier snapshot
 * write merged in rounds memory has not taken. select() and forget() reset the flags that carry
 * this decision between calls; load() or read() plus adopt() set the stamp, and save() or
 * writeSnapshot() plus settle() clear or raise the flags.
 */
#include "baccarat/store/baccarat_history_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>

#include "baccarat/store/baccarat_reader_fields.hpp"
#include "platform/json.hpp"

namespace jix::baccarat {

namespace {

namespace json = platform::json;
using Fields = BaccaratReaderFields;

}  // namespace

// ---- The profile directory -------------------------------------------------------------------

platform::UniqueFd BaccaratHistoryFile::openDirectory() const {
  // With no location set the history lives in memory only, so asking for its directory is an io
  // failure rather than a dereference of the empty optional.
  if (!location()) {
    throw Failure(T9HistoryStorageError::io);
  }
  return openDirectory(*location());
}

platform::UniqueFd BaccaratHistoryFile::openDirectory(const Location& location) const {
  auto opened = folder_.open(location);
  if (!opened.ok()) {
    throw Failure(T9HistoryStorageError::io);
  }
  return std::move(opened.directory);
}

void BaccaratHistoryFile::sweep() {
  // A process killed while writing leaves its temporary file behind; every file of this folder
  // is written through the file layer, so what it left is ours to remove. A folder that cannot be
  // opened now is reported by the first read or write that needs it.
  folder_.sweepOnce();
}

std::optional<T9HistoryFileStamp> BaccaratHistoryFile::stamp(const platform::UniqueFd& directory,
                                                             const std::string& name) const {
  struct stat status {};
  // AT_SYMLINK_NOFOLLOW stamps a link as itself, so a link fails the regular-file test below and
  // counts as invalid; only ENOENT means the file is absent.
  if (folder_.calls().fstatat(directory.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    throw Failure(T9HistoryStorageError::io);
  }
  // For example, a file of 0 bytes or of 2,000,001 bytes is invalid, not absent, so a write never
  // replaces it without a read that succeeds.
  if (!S_ISREG(status.st_mode) || status.st_size < 1 || status.st_size > static_cast<off_t>(kMaxFileBytes)) {
    throw Failure(T9HistoryStorageError::invalid);
  }
  // Device, inode, size and nanosecond modification time together: a file replaced by another (new
  // inode) or rewritten with a new size or time compares unequal to the stamp kept in stamp_.
  return T9HistoryFileStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                            static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
                            static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

std::string BaccaratHistoryFile::read(const platform::UniqueFd& directory, const std::string& name) const {
  auto read = folder_.read(directory, name);
  // A file that vanished between stamp and read, or grew past the cap, is treated as bad content
  // (invalid), not as an io failure.
  if (read.status == platform::ReadStatus::missing || read.status == platform::ReadStatus::tooLarge) {
    throw Failure(T9HistoryStorageError::invalid);
  }
  if (read.status != platform::ReadStatus::ok) {
    throw Failure(T9HistoryStorageError::io);
  }
  return std::move(read.bytes);
}

void BaccaratHistoryFile::write(const platform::UniqueFd& directory, const std::string& name,
                                const std::string& bytes) const {
  // Checked before anything touches the disk, so an oversized document leaves the old file in
  // place.
  if (bytes.size() > kMaxFileBytes) {
    throw Failure(T9HistoryStorageError::invalid);
  }
  // Written whole with fsync of file and directory: an empty or torn file would be refused at
  // the next start and would lock this origin's history or journal out.
  if (!folder_.replace(directory, name, bytes)) {
    throw Failure(T9HistoryStorageError::io);
  }
}

// ---- The history file of the current origin --------------------------------------------------

void BaccaratHistoryFile::select(std::string name, std::string origin, JixBaccaratPlatform platform) {
  // Every flag and the stamp describe the previously selected file, so all are cleared; stamp_
  // left empty means a later save reads the file first only if one exists by then.
  name_ = std::move(name);
  origin_ = std::move(origin);
  platform_ = platform;
  dirty_ = false;
  saveFailed_ = false;
  loadBlocked_ = false;
  mergedUnseen_ = false;
  stamp_.reset();
}

void BaccaratHistoryFile::forget() {
  name_.reset();
  origin_.reset();
  dirty_ = false;
  loadBlocked_ = false;
  mergedUnseen_ = false;
  stamp_.reset();
  saveFailed_ = false;
}

std::optional<T9BaccaratHistory> BaccaratHistoryFile::load(std::int64_t now) {
  // Loaded{} has ok false, so with no location or no file in use this takes the failure path of
  // adopt().
  const auto current = target();
  if (!current) {
    return adopt(Loaded{});
  }
  return adopt(read(*current, now));
}

std::optional<BaccaratHistoryFile::Target> BaccaratHistoryFile::target() const {
  if (!location() || !name_ || !origin_) {
    return std::nullopt;
  }
  return Target{*location(), *name_, *origin_, platform_};
}

BaccaratHistoryFile::Loaded BaccaratHistoryFile::read(const Target& target, std::int64_t now) const {
  Loaded loaded;
  try {
    // Locks the target's own location, not the current one, so a read prepared before the main
    // thread moved to another profile still reads the file it was aimed at.
    auto [history, stamp] = withLockAt(target.location, [&](const platform::UniqueFd& directory) {
      return readHistory(directory, target.name, target.origin, target.platform, now);
    });
    if (history) {
      sortRecords(history->records);
    }
    loaded.ok = true;
    loaded.history = std::move(history);
    loaded.stamp = stamp;
  } catch (const std::exception&) {
    loaded.ok = false;
  }
  return loaded;
}

std::optional<T9BaccaratHistory> BaccaratHistoryFile::adopt(Loaded loaded) {
  if (!loaded.ok) {
    // The records in memory stay; the next write re-reads the file before it may replace it.
    saveFailed_ = true;
    loadBlocked_ = true;
    return std::nullopt;
  }
  // An absent file leaves stamp_ empty, which equals the stamp of a file that is still absent at
  // the next save.
  stamp_ = loaded.stamp;
  return std::move(loaded.history);
}

std::optional<BaccaratHistoryFile::Merged> BaccaratHistoryFile::save(const BaccaratRoundRecords& records,
                                                                     std::int64_t now) {
  if (!name_ || !origin_) {
    return std::nullopt;
  }
  try {
    return withLock([&](const platform::UniqueFd& directory) {
      const auto current = stamp(directory, *name_);
      std::optional<T9BaccaratHistory> disk;
      // Another writer may have changed the file since: its rounds are merged, never lost.
      if (loadBlocked_ || mergedUnseen_ || current != stamp_) {
        disk = readHistory(directory, now).first;
      }
      Merged merged = merge(records, disk, *origin_);
      write(directory, *name_, json::ordered(merged.document.toJson()));
      // The new stamp is taken after the write, so stamp_ matches the bytes just written; a throw
      // before this point skips every flag reset below.
      stamp_ = stamp(directory, *name_);
      dirty_ = false;
      loadBlocked_ = false;
      mergedUnseen_ = false;
      saveFailed_ = false;
      return std::optional<Merged>(std::move(merged));
    });
  } catch (const std::exception&) {
    // Covers a busy lock too; loadBlocked_ and mergedUnseen_ keep their values, so the next save
    // still reads the file before replacing it.
    saveFailed_ = true;
    return std::nullopt;
  }
}

BaccaratHistoryFile::Snapshot BaccaratHistoryFile::snapshot(const BaccaratRoundRecords& records, std::int64_t now) {
  // Copies records and conflicts so that the writer thread reads none of the store's memory while
  // the main thread goes on changing it.
  return Snapshot{records.records(), records.conflicts(), records.hasConflicts(), now};
}

BaccaratHistoryFile::Written BaccaratHistoryFile::writeSnapshot(const Snapshot& copy) {
  Written written;
  if (!name_ || !origin_) {
    return written;
  }
  try {
    // Encoded before the lock is taken: usually nobody else wrote the file since, and the lock,
    // which the main thread's journal writes wait for, is then held only for the write itself.
    Merged merged = merge(copy.records, copy.conflicts, copy.review, std::nullopt, *origin_);
    std::string bytes = json::ordered(merged.document.toJson());
    withLock([&](const platform::UniqueFd& directory) {
      // Another writer may have changed the file since: its rounds are merged, never lost.
      if (loadBlocked_ || mergedUnseen_ || stamp(directory, *name_) != stamp_) {
        merged = merge(copy.records, copy.conflicts, copy.review, readHistory(directory, copy.now).first, *origin_);
        bytes = json::ordered(merged.document.toJson());
      }
      write(directory, *name_, bytes);
      stamp_ = stamp(directory, *name_);
      // dirty_ and saveFailed_ are the main thread's and are left to settle().
      loadBlocked_ = false;
    });
    // The merge may add rounds from the file, drop disputed ones or reorder records observed at
    // the same time; then memory differs from the file, and mergedUnseen_ makes the next write
    // read and merge again.
    const bool asCopied = merged.document.records == copy.records && merged.conflicts == copy.conflicts &&
                          merged.document.needsReview == copy.review;
    mergedUnseen_ = !asCopied;
    written.ok = true;
    if (!asCopied) {
      written.merged = std::move(merged);
    }
  } catch (const std::exception&) {
    written.ok = false;
  }
  return written;
}

void BaccaratHistoryFile::settle(const Written& written, bool current) {
  // dirty_ is cleared only when memory is still what was copied, since later changes are not yet
  // in the file.
  saveFailed_ = !written.ok;
  if (written.ok && current) {
    dirty_ = false;
  }
}

BaccaratHistoryFile::Merged BaccaratHistoryFile::merge(const BaccaratRoundRecords& records,
                                                       const std::optional<T9BaccaratHistory>& disk,
                                                       const std::string& origin) {
  return merge(records.records(), records.conflicts(), records.hasConflicts(), disk, origin);
}

BaccaratHistoryFile::Merged BaccaratHistoryFile::merge(std::span<const T9BaccaratRound> records,
                                                       const BaccaratRoundConflicts& held, bool review,
                                                       const std::optional<T9BaccaratHistory>& disk,
                                                       const std::string& origin) {
  std::unordered_map<std::string, T9BaccaratRound> merged;
  merged.reserve(records.size() + 16);
  for (const auto& record : records) {
    // emplace keeps the first of any records sharing one round key.
    merged.emplace(record.id(), record);
  }
  // Past its cap the conflict list drops its oldest entries, so that cancelled rounds piling up
  // over months never stop the writes.
  BaccaratRoundConflicts conflicts = held;
  // Every round found disputed in this write, also one whose entry the cap then drops: such a
  // round must not come back as a record.
  std::unordered_set<std::string> disputed(conflicts.ordered().begin(), conflicts.ordered().end());
  const auto dispute = [&](const std::string& key) {
    conflicts.insert(key);
    disputed.insert(key);
  };
  if (disk) {
    for (const auto& key : disk->conflicts) {
      dispute(key);
    }
    review = review || disk->needsReview;
    // Example: memory holds a round observed at 500 and the file holds the same round and result
    // observed at 400, so the file's record is kept; with a different result the key becomes a
    // conflict, review is set, and neither record is written.
    for (const auto& record : disk->records) {
      std::string key = record.id();
      const auto found = merged.find(key);
      if (found == merged.end()) {
        merged.emplace(std::move(key), record);
      } else if (found->second.result == record.result) {
        if (record.observedAt < found->second.observedAt) {
          found->second = record;
        }
      } else {
        dispute(key);
        review = true;
      }
    }
  }
  std::vector<T9BaccaratRound> output;
  output.reserve(merged.size());
  for (auto& [key, record] : merged) {
    if (!disputed.contains(key)) {
      output.push_back(std::move(record));
    }
  }
  sortRecords(output);
  // The oldest records go first: after the sort, an output n over kMaxRecords loses its first n
  // entries.
  if (output.size() > BaccaratRoundRecords::kMaxRecords) {
    output.erase(output.begin(),
                 output.begin() + static_cast<std::ptrdiff_t>(output.size() - BaccaratRoundRecords::kMaxRecords));
  }
  std::vector<std::string> conflictList = conflicts.list();
  // Schema 1 is the only one validHistory accepts.
  return Merged{T9BaccaratHistory{1, origin, std::move(output), std::move(conflictList), review}, std::move(conflicts)};
}

void BaccaratHistoryFile::sortRecords(std::vector<T9BaccaratRound>& records) {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(records.size());
  for (std::size_t index = 0; index < records.size(); ++index) {
    // Each id() is computed once and the indices are sorted rather than the records, then the
    // records are moved into the new order.
    keys.emplace_back(records[index].id(), index);
  }
  std::sort(keys.begin(), keys.end(), [&records](const auto& a, const auto& b) {
    const auto& left = records[a.second];
    const auto& right = records[b.second];
    if (left.observedAt != right.observedAt) {
      return left.observedAt < right.observedAt;
    }
    // The key tie-break makes the order total, so the same set of records always sorts the same
    // way.
    return a.first < b.first;
  });
  std::vector<T9BaccaratRound> sorted;
  sorted.reserve(records.size());
  for (const auto& key : keys) {
    sorted.push_back(std::move(records[key.second]));
  }
  records = std::move(sorted);
}

bool BaccaratHistoryFile::validRoundKey(std::string_view key, JixBaccaratPlatform platform) {
  const auto colon = key.find(':');
  // Exactly one colon: "12:7" passes this test, while "12:3:4" and "127" fail.
  if (colon == std::string_view::npos || key.find(':', colon + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view table = key.substr(0, colon);
  // Canonical decimal only: the text must read back identically.
  if (!Fields::isDigits(table, 6) || table.front() == '0') {
    return false;
  }
  return acceptsRound(platform, key.substr(colon + 1));
}

std::pair<std::optional<T9BaccaratHistory>, std::optional<T9HistoryFileStamp>> BaccaratHistoryFile::readHistory(
    const platform::UniqueFd& directory, std::int64_t now) const {
  return readHistory(directory, *name_, *origin_, platform_, now);
}

std::pair<std::optional<T9BaccaratHistory>, std::optional<T9HistoryFileStamp>> BaccaratHistoryFile::readHistory(
    const platform::UniqueFd& directory, const std::string& name, const std::string& origin,
    JixBaccaratPlatform platform, std::int64_t now) const {
  // An absent file yields an empty history and an empty stamp, not an error.
  const auto before = stamp(directory, name);
  if (!before) {
    return {std::nullopt, std::nullopt};
  }
  const std::string bytes = read(directory, name);
  // The file read must be the one stamped, and unchanged since: another writer may be at work.
  if (static_cast<std::int64_t>(bytes.size()) != before->size || stamp(directory, name) != before) {
    throw Failure(T9HistoryStorageError::invalid);
  }
  const auto value = json::parse(bytes, kMaxFileBytes);
  if (!value) {
    throw json::DecodeError("history is not JSON");
  }
  T9BaccaratHistory history = T9BaccaratHistory::fromJson(*value);
  if (!validHistory(history, origin, platform, now)) {
    throw Failure(T9HistoryStorageError::invalid);
  }
  return {std::move(history), before};
}

bool BaccaratHistoryFile::validHistory(const T9BaccaratHistory& history, const std::string& origin,
                                       JixBaccaratPlatform platform, std::int64_t now) {
  // Example: with now at 1,000,000 the latest allowed observation is 1,006,000, so a record
  // observed at 1,006,001 makes the whole file invalid.
  if (history.schema != 1 || history.origin != origin || history.records.size() > BaccaratRoundRecords::kMaxRecords ||
      history.conflicts.size() > kMaxConflicts) {
    return false;
  }
  const std::int64_t latest = now + kLatestObservationMs;
  std::unordered_set<std::string> keys;
  for (const auto& record : history.records) {
    std::string key = record.id();
    if (!Fields::isTableID(record.tableID) || !validRoundKey(key, platform) || !record.result.valid() ||
        record.observedAt < 1 || record.observedAt > latest || !keys.insert(std::move(key)).second) {
      return false;
    }
  }
  std::unordered_set<std::string> conflicts;
  for (const auto& key : history.conflicts) {
    // A conflict key must be well formed, must not also be a stored record and must appear only
    // once.
    if (!validRoundKey(key, platform) || keys.contains(key) || !conflicts.insert(key).second) {
      return false;
    }
  }
  return true;
}

}  // namespace jix::baccarat
