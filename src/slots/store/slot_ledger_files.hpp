#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.hpp"
#include "platform/store_folder.hpp"
#include "slots/store/slot_ledger_clock.hpp"
#include "slots/store/slot_ledger_journal.hpp"
#include "slots/store/slot_ledger_packet.hpp"

namespace jix::slots {

// The whole persistent state of one profile's ledger, `slot-state-v1.json`.
struct SlotHistoryFile {
  std::int64_t schema = 1;
  std::vector<ReaderRecord> records;
  std::optional<SlotIncompleteRound> pending;
  std::vector<SlotIncompleteRound> unresolved;
  std::optional<std::vector<std::string>> reviewAllGames;

  // One compact line; `pending` and `reviewAllGames` are left out when absent.
  [[nodiscard]] std::string encode() const;
  [[nodiscard]] static std::optional<SlotHistoryFile> decode(std::string_view text);
};

// The rounds held for review, each with its encoded text. The list only grows while a profile is
// loaded and reaches 5,000 entries, so each entry is encoded once, when it is added, instead of
// at every save of the state file. The texts are shared with the saves in flight, which encode
// the file on the ledger's writer: a save takes them without a copy, and the list copies them only
// when it grows while a save still holds them.
//
// Every record of every packet is checked against the list, so the entries are indexed by the two
// keys that can name a record (its spin id, its start): a check costs the entries that share one
// of them, not the length of the list.
class SlotUnresolvedList {
 public:
  using Texts = std::vector<std::string>;

  SlotUnresolvedList() { restamp(); }
  SlotUnresolvedList& operator=(std::vector<SlotIncompleteRound> entries);

  [[nodiscard]] const std::vector<SlotIncompleteRound>& entries() const { return entries_; }
  [[nodiscard]] const Texts& texts() const { return *texts_; }
  // The texts as they are now, for a save that encodes them later.
  [[nodiscard]] std::shared_ptr<const Texts> sharedTexts() const { return texts_; }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }
  // Whether an entry matches `record` (SlotIncompleteRound::matches).
  [[nodiscard]] bool covers(const ReaderRecord& record) const;
  // Changes with every change of the entries, and differs between any two lists, so a reader may
  // keep what it derived from the entries while it stays the same.
  [[nodiscard]] std::uint64_t stamp() const { return stamp_; }

  void push_back(SlotIncompleteRound entry);
  void pop_back();
  void clear();

 private:
  Texts& ownTexts();
  void index(std::size_t position);
  void restamp();

  std::vector<SlotIncompleteRound> entries_;
  std::shared_ptr<Texts> texts_ = std::make_shared<Texts>();
  std::unordered_multimap<std::string, std::size_t> bySpin_;
  std::unordered_multimap<std::int64_t, std::size_t> byStart_;
  std::uint64_t stamp_ = 0;
};

// The bytes of `slot-state-v1.json` for this state: the same text as SlotHistoryFile::encode()
// gives, built from the entries' kept texts.
[[nodiscard]] std::string encodeState(const std::vector<ReaderRecord>& records,
                                      const std::optional<SlotIncompleteRound>& pending,
                                      const SlotUnresolvedList::Texts& unresolvedTexts,
                                      const std::set<std::string>& reviewAllGames);
[[nodiscard]] inline std::string encodeState(const std::vector<ReaderRecord>& records,
                                             const std::optional<SlotIncompleteRound>& pending,
                                             const SlotUnresolvedList& unresolved,
                                             const std::set<std::string>& reviewAllGames) {
  return encodeState(records, pending, unresolved.texts(), reviewAllGames);
}

// `rounds.json`: the settled records alone, for readers of the older layout.
[[nodiscard]] std::string encodeRecordList(const std::vector<ReaderRecord>& records);
[[nodiscard]] std::optional<std::vector<ReaderRecord>> decodeRecordList(std::string_view text);

// The ledger as read from a profile's two files.
struct SlotLedgerContents {
  std::vector<ReaderRecord> records;  // ledger order, the newest kMaxRecords
  std::optional<SlotIncompleteRound> pending;
  std::vector<SlotIncompleteRound> unresolved;
  std::set<std::string> reviewAllGames;
  // `rounds.json` holds exactly the ledger: no rewrite is needed.
  bool compatibilityCurrent = false;
};

// The rules under which the two files are accepted together. Pure.
struct SlotLedgerAcceptance {
  static constexpr std::size_t kMaxRecords = 500;
  static constexpr std::size_t kMaxUnresolved = 5'000;
  // A record may have settled at most this long after the reading time.
  static constexpr std::int64_t kFutureToleranceMs = SlotLedgerClock::kFutureToleranceMs;

  // The time the files are judged at: the reading time, or the newest time the files hold when
  // that is later (SlotLedgerClock).
  [[nodiscard]] static std::int64_t referenceTime(const std::optional<SlotHistoryFile>& state,
                                                  const std::optional<std::vector<ReaderRecord>>& rounds,
                                                  std::int64_t now);
  // The ledger from whichever files exist, or nothing when either is unacceptable. A journal
  // entry that covers by its time alone keeps that time only up to `now` (SlotLedgerClock).
  [[nodiscard]] static std::optional<SlotLedgerContents> combine(const std::optional<SlotHistoryFile>& state,
                                                                 const std::optional<std::vector<ReaderRecord>>& rounds,
                                                                 std::int64_t now);
};

// The folder of one profile's ledger, opened with its lock held, through which every read and
// write of the two files goes. The lock keeps a second process from loading the same ledger and
// rewriting it from its own memory over ours.
class SlotLedgerFolder {
 public:
  static constexpr std::size_t kMaxFileBytes = 2'000'000;
  static constexpr std::string_view kStateName = "slot-state-v1.json";
  static constexpr std::string_view kRoundsName = "rounds.json";
  static constexpr std::string_view kLockName = ".slot-ledger.lock";

  // `<base>/<relative>`: an absolute folder the user's system chose, and a path below it opened
  // strictly ("members/<profileKey>"; empty for the base folder itself).
  using Location = platform::StoreFolder::Location;

  enum class OpenStatus { opened, busy, failed };
  enum class ReadStatus { ok, missing, failed };

  explicit SlotLedgerFolder(platform::SystemCalls& calls) : folder_(calls, std::string(kLockName), kMaxFileBytes) {}

  // Opens the folder (created 0700 when missing), removes temporaries a killed write left and
  // takes the lock. On failure nothing stays open.
  OpenStatus open(const Location& location);
  // Releases the lock and the folder.
  void close();
  [[nodiscard]] bool isOpen() const { return folder_.attached(); }

  // The whole of `name`, at most kMaxFileBytes. A file over the cap, a link or anything that is
  // not a plain file is a failure, never a missing file.
  ReadStatus read(std::string_view name, std::string& bytes);
  // Replaces `name` with `bytes` atomically (file and folder fsynced, 0600). Bytes equal to what
  // this folder last read or wrote under that name are not written again.
  bool write(std::string_view name, const std::string& bytes);

 private:
  platform::StoreFolder folder_;
  std::optional<std::string> lastState_;
  std::optional<std::string> lastRounds_;
  std::optional<std::string>* lastBytes(std::string_view name);
};

}  // namespace jix::slots
