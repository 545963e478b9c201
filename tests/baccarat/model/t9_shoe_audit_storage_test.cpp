/*
 * Tests T9ShoeAuditStorage::save, which writes a locked shoe ledger as a JSON audit document in a
 * members folder under an open base directory. Save checks the origin and derives the file name
 * from the table id and anchor before touching the disk. It then takes a non-blocking exclusive
 * lock on a lock file in the folder, reads and merges any existing document of the same shoe, and
 * replaces the file through a temporary file. A failure at any of these steps leaves the old
 * contents and no temporary file. Injected faulty calls drive each failure path, while planted
 * links and oversized or mismatching files check what is refused.
 */
#include "baccarat/model/t9_shoe_audit_storage.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "baccarat/model/shoe_fixtures.hpp"
#include "support/faulty_system_calls.hpp"
#include "support/temp_dir.hpp"

namespace jix::baccarat {
namespace {

namespace fs = std::filesystem;
using Error = T9ShoeAuditStorage::Error;

// Passed both as the origin of the save and as the allowed origin, so a test changes only the
// first to provoke a refusal.
constexpr std::string_view kOrigin = "https://t9.example";
constexpr std::string_view kFolder = "members/0123456789abcdef01234567";
// Banker, player and tie sum to exactly 1. Under these odds the banker side has the higher
// recomputed return.
const BaccaratOdds kOdds{.banker = 0.46, .player = 0.44, .tie = 0.1, .small = 0.4, .big = 0.6};

class T9ShoeAuditStorageTest : public ::testing::Test {
 protected:
  // Opens the temporary directory as the base descriptor. It then builds a complete ledger from
  // the first four of six dealt rows at time 10,000 and locks a forecast for round 1005 at that
  // same time, so each test starts from a ledger save accepts. Rows 4 and 5 are kept for tests
  // that grow the ledger.
  void SetUp() override {
    base_ = platform::openTrustedDirectory(temp_.path().string(), platform::CreateMissing::no).directory;
    ASSERT_TRUE(base_.valid());
    rows_ = fixtures::dealtRows(6);
    ledger_ = fixtures::completeLedger({rows_.begin(), rows_.begin() + 4}, 10'000);
    ASSERT_TRUE(ledger_.lock(kOdds, ledger_.inputHash(), "1005", 10'000));
  }

  T9ShoeAuditStorage::Result save(const T9ShoeLedger& ledger, std::string_view origin = kOrigin) {
    return T9ShoeAuditStorage::save(ledger, base_, kFolder, origin, kOrigin);
  }
  fs::path folder() const { return temp_.path() / kFolder; }
  // The name for table 7 and anchor 1001, the values this ledger carries, in the pattern
  // filename() is shown to produce below.
  fs::path file() const { return folder() / "t9-shoe-v1-7-1001.json"; }
  std::string contents(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Writes a file directly, bypassing save, to plant contents that save must then judge.
  void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Decodes the audit file as save left it, with a 1,000,000 byte parse limit, and keeps only its
  // ledger.
  T9ShoeLedger stored() const {
    return T9ShoeAuditStorage::Document::fromJson(*platform::json::parse(contents(file()), 1'000'000)).ledger;
  }
  // Only the lock file and the audit file may ever be in the folder: no temporary file remains.
  void expectNoStrayFiles() const {
    for (const auto& entry : fs::directory_iterator(folder())) {
      const auto name = entry.path().filename().string();
      EXPECT_TRUE(name == ".t9-shoe.lock" || name == file().filename().string()) << name;
    }
  }

  // Declared before base_, so the directory outlives the descriptor opened on it when the fixture
  // is destroyed in reverse order.
  test::TempDir temp_;
  platform::UniqueFd base_;
  std::vector<T9ShoeRow> rows_;
  T9ShoeLedger ledger_;
};

// Each refusal must come before the folder exists: an origin other than the allowed one, no
// anchor, table 0, or an anchor that is not a plain round id such as ../1001. All of them give
// invalidFileName, and the members folder is never created.
TEST_F(T9ShoeAuditStorageTest, RefusesOtherOriginsAndLedgersWithoutAFileBeforeTouchingAnything) {
  auto noAnchor = ledger_;
  noAnchor.anchor.reset();
  auto noTable = ledger_;
  noTable.tableID = 0;
  auto oddAnchor = ledger_;
  oddAnchor.anchor = "../1001";
  EXPECT_EQ(save(ledger_, "https://other.example").error, Error::invalidFileName);
  EXPECT_EQ(save(noAnchor).error, Error::invalidFileName);
  EXPECT_EQ(save(noTable).error, Error::invalidFileName);
  EXPECT_EQ(save(oddAnchor).error, Error::invalidFileName);
  EXPECT_FALSE(fs::exists(temp_.path() / "members"));
  EXPECT_EQ(T9ShoeAuditStorage::filename(noAnchor), std::nullopt);
  // filename joins the table and anchor as given: table 12 and anchor 881 give
  // t9-shoe-v1-12-881.json.
  auto twelve = ledger_;
  twelve.tableID = 12;
  twelve.anchor = "881";
  EXPECT_EQ(T9ShoeAuditStorage::filename(twelve), "t9-shoe-v1-12-881.json");
}

// The first save creates the folder as owner-only rwx, the file as owner read and write only, and
// the lock file. It returns the ledger's forecasts. The document begins with schema 1, then the
// origin, then the ledger, and decodes back to the same ledger. Saving the unchanged ledger a
// second time also succeeds.
TEST_F(T9ShoeAuditStorageTest, FirstSaveCreatesTheFolderLockAndFileOwnerOnly) {
  const auto result = save(ledger_);
  ASSERT_TRUE(result.ok()) << result.detail;
  EXPECT_EQ(result.forecasts, ledger_.forecasts);
  EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fs::is_regular_file(folder() / ".t9-shoe.lock"));
  const auto text = contents(file());
  EXPECT_EQ(text.rfind(R"({"schema":1,"origin":"https://t9.example","ledger":{"tableID":7,)", 0), 0u);
  EXPECT_EQ(stored(), ledger_);
  EXPECT_TRUE(save(ledger_).ok()) << "saving the same ledger again";
  expectNoStrayFiles();
}

// Another descriptor holds an exclusive flock on the lock file. Save does not wait for it and
// reports busy. The ledger is changed, so an unchanged file proves that nothing was written.
TEST_F(T9ShoeAuditStorageTest, ABusyLockFailsAtOnce) {
  ASSERT_TRUE(save(ledger_).ok());
  const std::string before = contents(file());
  const int other = ::open((folder() / ".t9-shoe.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  auto grown = ledger_;
  grown.blocked = "storage";
  EXPECT_EQ(save(grown).error, Error::busy) << "another writer for a moment, not a broken disk";
  ::close(other);
  EXPECT_EQ(contents(file()), before);
}

TEST_F(T9ShoeAuditStorageTest, ALedgerJoinedBeforeItsFirstRowIsNotAuditableYetAndNothingIsWritten) {
  // The reader joined the shoe at its second round: the anchor is known, row 0 is not.
  auto joined = ledger_;
  // Without row 0 but with an anchor, the ledger cannot be checked alone, so save returns
  // notAuditable and creates no file. Its forecast is dropped as well, since it was locked over
  // four rows.
  joined.rows.erase(joined.rows.begin());
  joined.forecasts.clear();
  EXPECT_EQ(save(joined).error, Error::notAuditable);
  EXPECT_FALSE(fs::exists(file()));

  // A file of the same shoe from before brings row 0 back, and the merged ledger is written.
  ASSERT_TRUE(save(ledger_).ok());
  // Now the stored document supplies row 0 and the forecast. The merge is auditable, and the
  // returned forecasts are those of the full ledger.
  const auto merged = save(joined);
  ASSERT_TRUE(merged.ok()) << merged.detail;
  EXPECT_EQ(merged.forecasts, ledger_.forecasts);
}

// One failure point per case: the system call the injected FaultyCalls makes fail, and the error
// save must report.
struct StepFailureCase {
  const char* name;
  test::FaultyCalls::Fault fault;
  Error error;
};

class T9ShoeAuditStorageStepFailure : public T9ShoeAuditStorageTest,
                                      public ::testing::WithParamInterface<StepFailureCase> {};

// Starts from a saved file and then saves a ledger with shuffleObserved set, so a finished write
// would change the file. After the injected failure the file must be byte for byte the same, and
// the folder must hold only the lock and the audit file.
TEST_P(T9ShoeAuditStorageStepFailure, LeavesTheFileAsItWasAndNoTemporaryFile) {
  ASSERT_TRUE(save(ledger_).ok());
  const std::string before = contents(file());
  auto grown = ledger_;
  grown.shuffleObserved = true;
  test::FaultyCalls calls;
  calls.fault = GetParam().fault;
  const auto result = T9ShoeAuditStorage::save(grown, base_, kFolder, kOrigin, kOrigin, calls);
  EXPECT_EQ(result.error, GetParam().error) << result.detail;
  EXPECT_EQ(contents(file()), before);
  expectNoStrayFiles();
}

// A failure while opening the existing file for reading reports readUnknown. Each failure from
// creating the temporary file through the rename reports writeUnknown. Test names come from the
// case names.
INSTANTIATE_TEST_SUITE_P(
    Steps, T9ShoeAuditStorageStepFailure,
    ::testing::Values(StepFailureCase{"readExisting", test::FaultyCalls::Fault::openForRead, Error::readUnknown},
                      StepFailureCase{"createTemporary", test::FaultyCalls::Fault::createTemporary,
                                      Error::writeUnknown},
                      StepFailureCase{"setMode", test::FaultyCalls::Fault::setMode, Error::writeUnknown},
                      StepFailureCase{"write", test::FaultyCalls::Fault::write, Error::writeUnknown},
                      StepFailureCase{"fileFsync", test::FaultyCalls::Fault::fileFsync, Error::writeUnknown},
                      StepFailureCase{"rename", test::FaultyCalls::Fault::rename, Error::writeUnknown}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case starts from an empty folder and plants a symbolic link or a second hard link where
// save expects the lock or the audit file. Save must fail. No file in the folder, including the
// link's target, may then contain a written document, which is checked by searching for the schema
// key.
TEST_F(T9ShoeAuditStorageTest, LinksInPlaceOfTheLockOrTheFileAreRefused) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& folder, const fs::path& file)> plant;
  };
  const std::vector<Case> cases{
      {"lock is a symbolic link",
       [](const fs::path& d, const fs::path&) {
         std::ofstream(d / "elsewhere") << "";
         fs::create_symlink(d / "elsewhere", d / ".t9-shoe.lock");
       }},
      {"lock has a second name",
       [](const fs::path& d, const fs::path&) {
         std::ofstream(d / ".t9-shoe.lock") << "";
         fs::create_hard_link(d / ".t9-shoe.lock", d / "second");
       }},
      {"file is a symbolic link",
       [](const fs::path& d, const fs::path& f) {
         std::ofstream(d / "elsewhere") << "{}";
         fs::create_symlink(d / "elsewhere", f);
       }},
      {"file has a second name",
       [](const fs::path& d, const fs::path& f) {
         std::ofstream(f) << "{}";
         fs::create_hard_link(f, d / "second");
       }},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder());
    fs::create_directories(folder());
    c.plant(folder(), file());
    EXPECT_FALSE(save(ledger_).ok()) << c.name;
    for (const auto& entry : fs::directory_iterator(folder())) {
      EXPECT_EQ(contents(entry.path()).find("schema"), std::string::npos) << c.name << ": " << entry.path();
    }
  }
}

// After one good save, each case overwrites the file with a faulty or mismatching document and
// saves the original ledger again. Save must report the listed error and leave the planted text
// exactly as written.
TEST_F(T9ShoeAuditStorageTest, AnExistingFileThatDisagreesIsLeftUntouched) {
  ASSERT_TRUE(save(ledger_).ok());
  // The good document is parsed once. withLedger rebuilds a document from it with one change
  // applied to its ledger.
  const auto valid = *platform::json::parse(contents(file()), 1'000'000);
  const auto withLedger = [&](const std::function<void(T9ShoeLedger&)>& change) {
    auto document = T9ShoeAuditStorage::Document::fromJson(valid);
    change(document.ledger);
    return document.toJson().dump();
  };
  auto otherSchema = valid;
  otherSchema["schema"] = 2;
  auto otherOrigin = valid;
  otherOrigin["origin"] = "https://other.example";
  auto otherRound = rows_[2];
  otherRound.roundId = "2999";
  struct Case {
    std::string name;
    std::string text;
    Error error;
  };
  // 500,000 spaces are refused as corrupt, and text that is not JSON or lacks a ledger gives
  // decode. Another schema, origin or table, a longer road, or a changed road entry makes the file
  // corrupt for this shoe. A row of another round at a stored position decodes, but cannot merge
  // with memory, and gives writeUnknown.
  const std::vector<Case> cases{
      {"500,000 bytes", std::string(500'000, ' '), Error::readCorrupt},
      {"not JSON", "schema", Error::decode},
      {"no ledger", R"({"schema":1,"origin":"https://t9.example"})", Error::decode},
      {"schema 2", otherSchema.dump(), Error::readCorrupt},
      {"another origin", otherOrigin.dump(), Error::readCorrupt},
      {"a longer road", withLedger([](auto& l) { l.road.push_back("tie"); }), Error::readCorrupt},
      {"another road entry", withLedger([](auto& l) {
         // The last row and the forecast are removed, so the flipped last road entry has no row
         // inside the file to contradict. The conflict is then only with the ledger in memory.
         l.rows.pop_back();
         l.forecasts.clear();
         l.road.back() = l.road.back() == "tie" ? "banker" : "tie";
       }),
       Error::readCorrupt},
      {"another table", withLedger([](auto& l) { l.tableID = 8; }), Error::readCorrupt},
      {"a row of another round", withLedger([&](auto& l) {
         // The forecast is cleared with the swapped row, so the only clash left is round 2999
         // against the memory row at position 2.
         l.rows[2] = otherRound;
         l.forecasts.clear();
       }),
       Error::writeUnknown},
  };
  for (const auto& c : cases) {
    write(file(), c.text);
    const auto result = save(ledger_);
    EXPECT_EQ(result.error, c.error) << c.name << ": " << result.detail;
    EXPECT_EQ(contents(file()), c.text) << c.name;
    expectNoStrayFiles();
  }
}

TEST_F(T9ShoeAuditStorageTest, FileAndMemoryAreMergedWithoutLosingEither) {
  // Memory settles the forecast after the last save: the file gains the result.
  ASSERT_TRUE(save(ledger_).ok());
  auto settled = ledger_;
  auto road = settled.road;
  road.push_back(rows_[4].result.winner);
  // A projection carrying row 4, with the road extended by its winner. Ingesting it at round 1006
  // settles the forecast locked for 1005 at position 4.
  T9ShoeProjection next{settled.generation, std::nullopt, "reading", std::nullopt, false, road, rows_[4], std::nullopt};
  ASSERT_TRUE(settled.ingest(next, "1006", 100, 10'500));
  ASSERT_TRUE(save(settled).ok());
  EXPECT_EQ(stored().forecasts[0].result, rows_[4].result);

  // The stored settled forecast and a memory twin that is not settled disagree.
  auto unsettled = settled;
  // The same forecast without its result contradicts the settled one on disk. Save refuses to drop
  // the result and reports writeUnknown.
  unsettled.forecasts[0].result.reset();
  EXPECT_EQ(save(unsettled).error, Error::writeUnknown);

  // A memory ledger that lost its forecast and its last row (a restart): both come back, the
  // forecast carrying its result and the row after the memory rows.
  auto restarted = settled;
  restarted.forecasts.clear();
  restarted.rows.pop_back();
  const auto result = save(restarted);
  ASSERT_TRUE(result.ok()) << result.detail;
  ASSERT_EQ(result.forecasts.size(), 1u);
  EXPECT_EQ(result.forecasts[0], stored().forecasts[0]);
  EXPECT_EQ(result.forecasts[0].result, rows_[4].result);
  EXPECT_EQ(stored().rows.back(), rows_[4]);

  // A forecast known only on disk takes the result of the memory row at its position.
  auto fresh = settled;
  fresh.forecasts.clear();
  // The file is rebuilt from the four-row ledger, so disk has the forecast without a result, while
  // memory has row 4 but no forecast. Merging settles the disk forecast from that row.
  fs::remove(file());
  ASSERT_TRUE(save(ledger_).ok());
  const auto merged = save(fresh);
  ASSERT_TRUE(merged.ok()) << merged.detail;
  ASSERT_EQ(merged.forecasts.size(), 1u);
  EXPECT_EQ(merged.forecasts[0].result, rows_[4].result);
}

// A blocked reason of 500,000 characters makes the document too large. Save reports writeUnknown
// and leaves the earlier file and no temporary file.
TEST_F(T9ShoeAuditStorageTest, ADocumentOfHalfAMegabyteIsNotWritten) {
  ASSERT_TRUE(save(ledger_).ok());
  const std::string before = contents(file());
  auto huge = ledger_;
  huge.blocked = std::string(500'000, 'x');
  EXPECT_EQ(save(huge).error, Error::writeUnknown);
  EXPECT_EQ(contents(file()), before);
  expectNoStrayFiles();
}

}  // namespace
}  // namespace jix::baccarat
