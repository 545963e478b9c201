// Every file the application writes survives a crash at any moment of a save and any failing
// system call during one: what is on disk afterwards is the old or the new complete content, and
// no temporary file is left behind for good.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "baccarat/model/shoe_fixtures.hpp"
#include "baccarat/model/t9_baccarat_history.hpp"
#include "baccarat/model/t9_shoe_audit_storage.hpp"
#include "baccarat/store/baccarat_guide_journal.hpp"
#include "baccarat/store/baccarat_history_file.hpp"
#include "baccarat/store/jix_baccarat_ladder_journal.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "slots/store/rsg_round_files.hpp"
#include "slots/store/rsg_round_formats.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/slot_ledger_files.hpp"
#include "slots/store/slot_ledger_fixtures.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/temp_dir.hpp"
#include "symbols/store/jix_symbol_catalog.hpp"
#include "symbols/store/slot_symbol_store.hpp"

namespace jix {
namespace {

namespace fs = std::filesystem;
using baccarat::BaccaratHistoryFile;

constexpr std::string_view kProfileFolder = "members/0123456789abcdef01234567";
constexpr std::string_view kOrigin = "https://t9.example";

// The system's calls, with the Nth of them (counting from 1 after arm()) failing as a broken disk
// would. Remembers whether the failed call was a directory's fsync, the one failure that is
// reported after the new content is already in place.
class NthCallFails final : public platform::SystemCalls {
 public:
  void arm(int failing) {
    failing_ = failing;
    count_ = 0;
    failedDirectorySync_ = false;
  }
  [[nodiscard]] bool reached() const { return failing_ > 0 && count_ >= failing_; }
  [[nodiscard]] bool failedDirectorySync() const { return failedDirectorySync_; }

  int open(const char* path, int flags, mode_t mode) override {
    return fail() ? -1 : SystemCalls::open(path, flags, mode);
  }
  int openat(int directoryFd, const char* name, int flags, mode_t mode) override {
    return fail() ? -1 : SystemCalls::openat(directoryFd, name, flags, mode);
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override {
    return fail() ? -1 : SystemCalls::read(fd, buffer, size);
  }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    return fail() ? -1 : SystemCalls::write(fd, buffer, size);
  }
  int fstat(int fd, struct stat* status) override { return fail() ? -1 : SystemCalls::fstat(fd, status); }
  int fstatat(int directoryFd, const char* name, struct stat* status, int flags) override {
    return fail() ? -1 : SystemCalls::fstatat(directoryFd, name, status, flags);
  }
  int fchmod(int fd, mode_t mode) override { return fail() ? -1 : SystemCalls::fchmod(fd, mode); }
  int fsync(int fd) override {
    if (!fail()) return SystemCalls::fsync(fd);
    struct stat status {};
    failedDirectorySync_ = SystemCalls::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    errno = EIO;
    return -1;
  }
  int renameat(int fromDirectoryFd, const char* fromName, int toDirectoryFd, const char* toName) override {
    return fail() ? -1 : SystemCalls::renameat(fromDirectoryFd, fromName, toDirectoryFd, toName);
  }
  int unlinkat(int directoryFd, const char* name, int flags) override {
    return fail() ? -1 : SystemCalls::unlinkat(directoryFd, name, flags);
  }
  int mkdirat(int directoryFd, const char* name, mode_t mode) override {
    return fail() ? -1 : SystemCalls::mkdirat(directoryFd, name, mode);
  }
  int flock(int fd, int operation) override { return fail() ? -1 : SystemCalls::flock(fd, operation); }
  ssize_t getrandom(void* buffer, std::size_t size, unsigned flags) override {
    return fail() ? -1 : SystemCalls::getrandom(buffer, size, flags);
  }

 private:
  bool fail() {
    if (failing_ <= 0 || ++count_ != failing_) return false;
    errno = EIO;
    return true;
  }

  int failing_ = 0;
  int count_ = 0;
  bool failedDirectorySync_ = false;
};

// One kind of file: where it lives, one save of version `version` (0 or 1, two complete contents
// of different lengths) through the store's own road, and the store's clean-up when it opens.
struct FileKind {
  const char* name;
  std::string folder;  // relative to the data folder
  std::string file;
  std::function<bool(const fs::path& data, platform::SystemCalls& calls, int version)> save;
  std::function<void(const fs::path& data)> open;
  // A save merges with the file on disk (so version 0 after version 1 is neither): the file is
  // removed before a save that must leave version 0, and the killed saves may leave any merge.
  bool merges = false;
};

// The history, guide and ladder files are written under the profile folder's lock, as the
// baccarat store writes them.
bool writeUnderLock(const fs::path& data, platform::SystemCalls& calls, const std::string& name,
                    const std::string& bytes) {
  BaccaratHistoryFile files(calls);
  files.setLocation(BaccaratHistoryFile::Location{data.string(), std::string(kProfileFolder)});
  try {
    files.withLock([&](const platform::UniqueFd& directory) { files.write(directory, name, bytes); });
    return true;
  } catch (const BaccaratHistoryFile::Failure&) {
    return false;
  }
}

void sweepProfileFolder(const fs::path& data) {
  BaccaratHistoryFile files(platform::SystemCalls::real());
  files.setLocation(BaccaratHistoryFile::Location{data.string(), std::string(kProfileFolder)});
  files.sweep();
}

std::string historyBytes(int version) {
  baccarat::T9BaccaratHistory history;
  history.schema = 1;
  history.origin = std::string(kOrigin);
  const auto rows = baccarat::fixtures::dealtRows(version == 0 ? 3 : 40);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    history.records.push_back({7, rows[index].roundId, rows[index].result, 1'700'000'000'000 + std::int64_t(index)});
  }
  return platform::json::ordered(history.toJson());
}

std::string guideBytes(int version) {
  baccarat::BaccaratGuideJournal journal;
  for (int round = 1; round <= (version == 0 ? 2 : 60); ++round) {
    baccarat::BaccaratGuideEntry entry;
    entry.tableID = 7;
    entry.roundID = std::to_string(1000 + round);
    entry.strategy = "跟長龍";
    entry.side = "banker";
    entry.reason = "牌路出現連續至少三局同方後，觀察延續。";
    entry.lockedAt = 1'700'000'000'000 + round;
    entry.sourceAt = entry.lockedAt;
    journal.lock(entry);
  }
  return journal.encode();
}

std::string ladderBytes(int version) {
  baccarat::JixBaccaratLadderJournal journal;
  journal.version = baccarat::JixBaccaratLadderJournal::kVersion + (version == 0 ? 0 : 1000);
  return journal.encode();
}

baccarat::T9ShoeLedger shoeLedger(int version) {
  return baccarat::fixtures::completeLedger(baccarat::fixtures::dealtRows(version == 0 ? 4 : 30), 10'000);
}

// The slot companion ledger's state file, written through the locked profile folder the store
// writes through.
std::string slotStateBytes(int version) {
  slots::SlotHistoryFile state;
  for (int spin = 1; spin <= (version == 0 ? 1 : 40); ++spin) {
    state.records.push_back(slots::test::record(spin, 1'700'000'000'000 + 2'000 * spin));
  }
  return state.encode();
}

slots::SlotLedgerFolder::Location slotLocation(const fs::path& data) {
  return {data.string(), std::string(kProfileFolder)};
}

bool saveSlotState(const fs::path& data, platform::SystemCalls& calls, int version) {
  slots::SlotLedgerFolder folder(calls);
  if (folder.open(slotLocation(data)) != slots::SlotLedgerFolder::OpenStatus::opened) return false;
  return folder.write(slots::SlotLedgerFolder::kStateName, slotStateBytes(version));
}

// The RSG ledger's state file, written through the locked files object the store writes through.
std::string rsgStateBytes(int version) {
  std::vector<slots::RsgRecordedRound> records;
  for (int spin = 1; spin <= (version == 0 ? 1 : 40); ++spin) {
    slots::RsgRecordedRound record;
    record.game = "PowerOfThor";
    record.version = "4.0.3";
    record.serial = "S" + std::to_string(spin);
    record.before = 1'000;
    record.cost = 100;
    record.after = 900;
    record.net = -100;
    record.startedAt = 1'700'000'000'000 + 2'000 * spin;
    record.settledAt = record.startedAt + 1'000;
    records.push_back(record);
  }
  return slots::encodeRsgHistory(records, 0, std::nullopt, {}, {});
}

bool saveRsgState(const fs::path& data, platform::SystemCalls& calls, int version) {
  slots::RsgRoundFiles files(calls);
  files.select(slots::RsgRoundFiles::Location{data.string(), std::string(kProfileFolder)});
  if (files.attach(platform::CreateMissing::yes) != slots::RsgRoundFiles::Attach::ready) return false;
  return files.write(slots::RsgRoundStore::kStateFile, rsgStateBytes(version));
}

// A profile's symbol rules, saved by the symbol store itself: it loads the profile's rules and
// sets the rule of one game of the shipped catalogue.
constexpr std::string_view kSymbolProfileKey = "0123456789abcdef01234567";

symbols::SlotSymbolStore symbolStore(const fs::path& data, platform::SystemCalls& calls) {
  static const platform::FakeClock clock;
  return symbols::SlotSymbolStore(
      clock, symbols::JixSymbolCatalog::profiles(),
      symbols::JixSymbolFrameHosts{"https://atg.example", platform::text::Pattern("https://rsg\\.example")},
      symbols::SlotSymbolStore::Location{"", (data / "symbols").string(), std::nullopt}, calls);
}

bool saveSymbolRules(const fs::path& data, platform::SystemCalls& calls, int version) {
  auto store = symbolStore(data, calls);
  store.switchMember(std::string(kSymbolProfileKey), 1'700'000'000'000);
  const auto& game = symbols::JixSymbolCatalog::profiles().front();
  symbols::JixSymbolSettings rule;
  rule.enabled = true;
  for (std::size_t index = 0; index < (version == 0 ? 1 : game.symbols.size()); ++index) {
    rule.conditions.push_back({game.symbols[index].id, 1});
  }
  rule.match = symbols::JixSymbolMatch::any;
  return store.set(rule, game.game, 1'700'000'000'000);
}

std::vector<FileKind> fileKinds() {
  const auto journal = [](const char* name, std::string file, std::string (*bytes)(int)) {
    return FileKind{name, std::string(kProfileFolder), file,
                    [file, bytes](const fs::path& data, platform::SystemCalls& calls, int version) {
                      return writeUnderLock(data, calls, file, bytes(version));
                    },
                    sweepProfileFolder};
  };
  return {
      FileKind{"defaults", "config", std::string(platform::FileDefaults::kFileName),
               [](const fs::path& data, platform::SystemCalls& calls, int version) {
                 platform::FileDefaults defaults(data / "config", calls);
                 return defaults.setString("jix.k", version == 0 ? "閒" : std::string(5'000, 'x'));
               },
               [](const fs::path& data) { const platform::FileDefaults reopened(data / "config"); }},
      journal("history", "t9-public-production-v1.json", historyBytes),
      journal("guide", "t9-guide-v1.json", guideBytes),
      journal("ladder", "t9-ladder-v1.json", ladderBytes),
      FileKind{"shoeAudit", std::string(kProfileFolder), *baccarat::T9ShoeAuditStorage::filename(shoeLedger(0)),
               [](const fs::path& data, platform::SystemCalls& calls, int version) {
                 const auto base = platform::openTrustedDirectory(data.string(), platform::CreateMissing::no);
                 return base.ok() && baccarat::T9ShoeAuditStorage::save(shoeLedger(version), base.directory,
                                                                        kProfileFolder, kOrigin, kOrigin, calls)
                                         .ok();
               },
               sweepProfileFolder, true},
      FileKind{"slotLedger", std::string(kProfileFolder), std::string(slots::SlotLedgerFolder::kStateName),
               saveSlotState,
               [](const fs::path& data) {
                 slots::SlotLedgerFolder folder(platform::SystemCalls::real());
                 (void)folder.open(slotLocation(data));
               }},
      FileKind{"rsgLedger", std::string(kProfileFolder), std::string(slots::RsgRoundStore::kStateFile), saveRsgState,
               [](const fs::path& data) {
                 slots::RsgRoundFiles files(platform::SystemCalls::real());
                 files.select(slots::RsgRoundFiles::Location{data.string(), std::string(kProfileFolder)});
                 (void)files.attach(platform::CreateMissing::no);
               }},
      FileKind{"symbolRules", "symbols", std::string(kSymbolProfileKey) + ".json", saveSymbolRules,
               [](const fs::path& data) {
                 auto store = symbolStore(data, platform::SystemCalls::real());
                 store.switchMember(std::string(kSymbolProfileKey), 1'700'000'000'000);
               }},
  };
}

void PrintTo(const FileKind& kind, std::ostream* out) { *out << kind.name; }

std::string contents(const fs::path& path) {
  const auto directory = platform::openTrustedDirectory(path.parent_path().string(), platform::CreateMissing::no);
  const auto read = platform::readFile(directory.directory, path.filename().string(), 1 << 24);
  return read.status == platform::ReadStatus::ok ? read.bytes : "<unreadable>";
}

std::vector<std::string> temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const auto name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) found.push_back(name);
  }
  return found;
}

class StoreFilesCrashSafety : public testing::TestWithParam<FileKind> {
 protected:
  // Saves version 0 and then version 1 once, for the two complete contents the file may hold, and
  // leaves version 0 on disk.
  void SetUp() override {
    const FileKind& kind = GetParam();
    fs::create_directories(data() / "config");
    ASSERT_TRUE(kind.save(data(), platform::SystemCalls::real(), 1));
    versions_[1] = contents(file());
    saveVersion0();
    versions_[0] = contents(file());
    ASSERT_NE(versions_[0], versions_[1]);
  }

  void saveVersion0() {
    if (GetParam().merges) fs::remove(file());
    ASSERT_TRUE(GetParam().save(data(), platform::SystemCalls::real(), 0));
  }

  [[nodiscard]] fs::path data() const { return temp_.path(); }
  [[nodiscard]] fs::path folder() const { return data() / GetParam().folder; }
  [[nodiscard]] fs::path file() const { return folder() / GetParam().file; }
  [[nodiscard]] bool complete(const std::string& bytes) const {
    if (bytes == versions_[0] || bytes == versions_[1]) return true;
    if (!GetParam().merges) return false;
    const auto value = platform::json::parse(bytes, 1 << 24);
    if (!value) return false;
    try {
      return baccarat::T9ShoeAuditStorage::Document::fromJson(*value).origin == kOrigin;
    } catch (const platform::json::DecodeError&) {
      return false;
    }
  }

  test::TempDir temp_;
  std::string versions_[2];
};

// A child saves the two versions in turn, as fast as it can, until it is killed at a random
// moment; at least kMinimumKills times however slow the machine, and up to a few hundred while
// time allows. The temporary files of the killed writes stay until the store opens the folder
// again in a later process, which removes them.
TEST_P(StoreFilesCrashSafety, AKilledSaveLeavesTheOldOrTheNewFileAndOpeningSweepsTheRest) {
  constexpr int kMinimumKills = 20;
  const FileKind& kind = GetParam();
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> pause(0, 3'000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  int kills = 0;
  while (kills < kMinimumKills || (kills < 300 && std::chrono::steady_clock::now() < deadline)) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      for (int version = 1;; version ^= 1) {
        // A merging store refuses to write an older ledger over a newer file; that is no crash.
        if (!kind.save(data(), platform::SystemCalls::real(), version) && !kind.merges) ::_exit(3);
        if (version == 1 && ready[1] >= 0) {
          // The first save is done: from here on every moment is a moment inside the loop.
          (void)::write(ready[1], "s", 1);
          ::close(ready[1]);
          ready[1] = -1;
        }
      }
    }
    ::close(ready[1]);
    char signal = 0;
    const bool saving = ::read(ready[0], &signal, 1) == 1;
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(saving && WIFSIGNALED(status)) << kind.name << ": the saving child stopped on its own";
    ++kills;
    ASSERT_TRUE(complete(contents(file()))) << kind.name << " after kill " << kills;
    ASSERT_LE(temporaries(folder()).size(), static_cast<std::size_t>(kills));
  }

  // The writes were killed by earlier processes: what they left is older than the one that opens
  // the folder next.
  for (const auto& name : temporaries(folder())) {
    fs::last_write_time(folder() / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  kind.open(data());
  EXPECT_TRUE(temporaries(folder()).empty()) << kind.name;
  EXPECT_TRUE(complete(contents(file()))) << kind.name;
}

// One save with its Nth system call failing, for every N until the save no longer reaches N: the
// store reports the failure and keeps the old file (or, when only the folder's final fsync failed,
// already has the new one), and leaves no temporary file.
TEST_P(StoreFilesCrashSafety, AFailingSystemCallAtAnyStepKeepsTheOldFileAndReportsTheFailure) {
  const FileKind& kind = GetParam();
  NthCallFails calls;
  for (int failing = 1;; ++failing) {
    ASSERT_LT(failing, 2'000) << kind.name << ": the save never ended";
    saveVersion0();
    calls.arm(failing);
    const bool saved = kind.save(data(), calls, 1);
    const bool reached = calls.reached();
    const bool directorySyncFailed = calls.failedDirectorySync();
    calls.arm(0);
    const std::string after = contents(file());
    EXPECT_TRUE(temporaries(folder()).empty()) << kind.name << ", call " << failing;
    if (!reached) {
      EXPECT_TRUE(saved) << kind.name;
      EXPECT_EQ(after, versions_[1]) << kind.name;
      break;
    }
    if (saved) {
      EXPECT_EQ(after, versions_[1]) << kind.name << ", call " << failing << " failed unreported";
    } else if (!directorySyncFailed) {
      EXPECT_EQ(after, versions_[0]) << kind.name << ", call " << failing;
    } else {
      EXPECT_TRUE(complete(after)) << kind.name << ", call " << failing;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, StoreFilesCrashSafety, testing::ValuesIn(fileKinds()),
                         [](const testing::TestParamInfo<FileKind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jix
