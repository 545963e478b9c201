/*
 * Tests the slot ledger's files: SlotHistoryFile encoding and decoding, and encodeState rebuilding
 * the same text from a SlotUnresolvedList. It also checks that the list's covers() index agrees
 * with a full scan and that shared texts stay as they were taken. SlotLedgerAcceptance::combine is
 * tested for refusing out-of-limit state, merging records with a second records file, and bringing
 * far-future observation times back. SlotLedgerFolder is tested for skipping unchanged writes,
 * retrying after a failed rename and refusing a second holder. Records and held rounds come from
 * the fixture builders, all relative to test::kNow.
 */
#include "slots/store/slot_ledger_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../../support/faulty_system_calls.hpp"
#include "../../support/temp_dir.hpp"
#include "slots/store/slot_ledger_fixtures.hpp"

namespace jix::slots {
namespace {

using test::kNow;

SlotIncompleteRound held(std::int64_t observedAt) { return test::heldRound(observedAt); }

// Spin ids run from firstSpin upward with starts 10 ms apart; for example, records(2) gives spins
// 1 and 2 started at kNow - 999,990 and kNow - 999,980.
std::vector<ReaderRecord> records(std::size_t count, std::int64_t firstSpin = 1) {
  std::vector<ReaderRecord> list;
  for (std::size_t i = 0; i < count; ++i) {
    const auto spin = firstSpin + static_cast<std::int64_t>(i);
    list.push_back(test::record(spin, kNow - 1'000'000 + spin * 10));
  }
  return list;
}

TEST(SlotLedgerFilesTest, StateFileLeavesOutAbsentKeysWritesGamesSortedAndReadsBack) {
  SlotHistoryFile file;
  file.records = records(2);
  // With pending and reviewAllGames absent, neither key appears in the text, and the encoding is a
  // single line.
  const auto plain = file.encode();
  EXPECT_EQ(plain.find("pending"), std::string::npos);
  EXPECT_EQ(plain.find("reviewAllGames"), std::string::npos);
  EXPECT_EQ(plain.find('\n'), std::string::npos);
  const auto back = SlotHistoryFile::decode(plain);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->records, file.records);
  EXPECT_FALSE(back->pending);
  EXPECT_FALSE(back->reviewAllGames);

  std::set<std::string> games = {"sl2602", "egyptian-mythology"};
  file.reviewAllGames.emplace(games.begin(), games.end());
  const auto text = file.encode();
  EXPECT_NE(text.find(R"("reviewAllGames":["egyptian-mythology","sl2602"])"), std::string::npos);

  // A text without the "unresolved" key does not decode, even when its other keys are valid.
  EXPECT_FALSE(SlotHistoryFile::decode(R"({"schema":1,"records":[]})")) << "unresolved is required";
}

TEST(SlotLedgerFilesTest, StateTextBuiltFromKeptEntryTextsIsTheCanonicalEncoding) {
  SlotHistoryFile file;
  file.records = records(3);
  std::set<std::string> games;
  SlotUnresolvedList list;
  // For the same content, encodeState must produce byte for byte what SlotHistoryFile::encode
  // writes, both for the empty list and after the changes below.
  EXPECT_EQ(encodeState(file.records, std::nullopt, list, games), file.encode());
  auto entry = held(kNow);
  entry.cost = 12.34;
  entry.reason = "ambiguous";
  entry.spinId = "9";
  // The list is built by assignment, push_back and pop_back, so the texts it keeps must follow
  // each kind of change; the pop removes the kNow - 9 entry, leaving three entries.
  list = std::vector<SlotIncompleteRound>{entry, held(kNow - 5)};
  list.push_back(held(kNow - 7));
  list.push_back(held(kNow - 9));
  list.pop_back();
  file.unresolved = list.entries();
  file.pending = held(kNow + 1);
  games = {"sl2602", "golden-seth"};
  file.reviewAllGames = std::vector<std::string>(games.begin(), games.end());
  EXPECT_EQ(encodeState(file.records, file.pending, list, games), file.encode());
}

// The list's index must answer as a scan of every entry would, after each way the list changes.
TEST(SlotLedgerFilesTest, UnresolvedListCoversExactlyTheRecordsAnEntryMatches) {
  // Builds a held entry that is identified by any mix of spin id, start and machine; each optional
  // left empty widens what the entry matches.
  const auto entry = [](std::optional<std::string> spin, std::optional<std::int64_t> start,
                        std::optional<std::string> room = "17", std::string game = "sl2602") {
    auto round = held(kNow);
    round.spinId = std::move(spin);
    round.startedAt = start;
    round.room = std::move(room);
    round.game = std::move(game);
    return round;
  };
  // Builds a settled record to test against the entries, with its spin id, start, machine and game
  // set.
  const auto probe = [](std::string spin, std::int64_t start, std::string room = "17", std::string game = "sl2602") {
    auto record = test::record(1, start, 0, std::move(room));
    record.spinId = std::move(spin);
    record.game = std::move(game);
    return record;
  };
  const std::vector<ReaderRecord> probes = {
      probe("5", 100),                       // the spin id of one entry, the start of none
      probe("6", 200),                       // the start of one entry under another spin id
      probe("5", 100, "18"),                 // another machine
      probe("5", 100, "17", "golden-seth"),  // another game
      probe("7", 300),                       // an entry's start, that entry on any machine
      probe("7", 300, "19"),
      probe("8", 400),  // the spin id of the entry popped last
      probe("9", 999),  // nothing
  };
  SlotUnresolvedList list;
  // After each step, covers() must agree with any_of over SlotIncompleteRound::matches for every
  // probe.
  const auto expectScanAnswer = [&](const char* step) {
    for (const auto& record : probes) {
      const bool scanned = std::any_of(list.begin(), list.end(),
                                       [&](const SlotIncompleteRound& round) { return round.matches(record); });
      EXPECT_EQ(list.covers(record), scanned) << step << ": spin " << record.spinId << " machine " << record.room;
    }
  };
  expectScanAnswer("empty");
  // One entry is known by spin "5" alone, one by start 200 alone, and one knows neither.
  list = std::vector<SlotIncompleteRound>{entry("5", std::nullopt), entry(std::nullopt, 200),
                                          entry(std::nullopt, std::nullopt)};
  expectScanAnswer("assigned");
  // An entry with start 300 but no machine, which the probes expect to match start 300 on machines
  // 17 and 19 alike.
  list.push_back(entry("x", 300, std::nullopt));
  list.push_back(entry("8", 400));
  expectScanAnswer("grown");
  list.pop_back();
  expectScanAnswer("shrunk");
  // A second entry with spin "5", this one on machine 18 with start 100, so one spin id has two
  // entries.
  list.push_back(entry("5", 100, "18"));
  expectScanAnswer("the same spin id twice");
  list.clear();
  expectScanAnswer("cleared");
}

// A save in flight keeps the texts it took while the list changes.
TEST(SlotLedgerFilesTest, SharedUnresolvedTextsStayAsTakenWhileTheListChanges) {
  SlotUnresolvedList list;
  list = std::vector<SlotIncompleteRound>{held(kNow - 5)};
  // sharedTexts returns a handle whose contents must stay as taken while the list is changed
  // afterwards.
  const auto taken = list.sharedTexts();
  const auto before = *taken;
  list.push_back(held(kNow - 7));
  list.pop_back();
  list.push_back(held(kNow - 9));
  list.clear();
  EXPECT_EQ(*taken, before);
  // texts() reflects the list as it is now, which is empty after clear().
  EXPECT_TRUE(list.texts().empty());
}

// Each row bends one field of a three-record file and expects combine, given no second records
// file, to accept or refuse it. Schema 2 is refused, 5,000 unresolved entries are accepted and
// 5,001 are refused, and an unresolved entry with review false is refused. A game listed twice, a
// game not in the known set, 501 records, and a pending round observed at 0 are each refused.
TEST(SlotLedgerFilesTest, StateFileAcceptanceAtEachEdge) {
  struct Row {
    const char* name;
    std::function<void(SlotHistoryFile&)> bend;
    bool accepted;
  };
  const std::vector<Row> rows = {
      {"as built", [](SlotHistoryFile&) {}, true},
      {"schema 2", [](SlotHistoryFile& f) { f.schema = 2; }, false},
      {"5000 unresolved", [](SlotHistoryFile& f) { f.unresolved.assign(5'000, held(kNow)); }, true},
      {"5001 unresolved", [](SlotHistoryFile& f) { f.unresolved.assign(5'001, held(kNow)); }, false},
      {"an unresolved entry not held",
       [](SlotHistoryFile& f) {
         auto e = held(kNow);
         e.review = false;
         f.unresolved.push_back(e);
       },
       false},
      {"a game held twice",
       [](SlotHistoryFile& f) {
         f.reviewAllGames = {{"sl2602", "sl2602"}};
       },
       false},
      {"an unknown game held", [](SlotHistoryFile& f) { f.reviewAllGames = {{"slot9"}}; }, false},
      {"four games held",
       [](SlotHistoryFile& f) {
         f.reviewAllGames = {{"egyptian-mythology", "golden-seth", "sl2602", "slot9"}};
       },
       false},
      {"501 records", [](SlotHistoryFile& f) { f.records = records(501); }, false},
      {"an invalid pending round", [](SlotHistoryFile& f) { f.pending = held(0); }, false},
  };
  for (const auto& row : rows) {
    SlotHistoryFile file;
    file.records = records(3);
    row.bend(file);
    EXPECT_EQ(SlotLedgerAcceptance::combine(file, std::nullopt, kNow).has_value(), row.accepted) << row.name;
  }
}

TEST(SlotLedgerFilesTest, RecordsOfBothFilesMergeByIdAndDisagreeingContentIsRefused) {
  SlotHistoryFile state;
  state.records = records(3);
  // When the second file holds the same records, they merge by id into three records, and
  // compatibilityCurrent is true.
  auto same = SlotLedgerAcceptance::combine(state, state.records, kNow);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->records.size(), 3U);
  EXPECT_TRUE(same->compatibilityCurrent);

  auto other = state.records;
  // Payout, after and net change together, so the record stays self-consistent; it is refused only
  // because it differs from the state file's record with the same id.
  other[1].payout += 100;
  other[1].after += 100;
  other[1].net += 100;
  EXPECT_FALSE(SlotLedgerAcceptance::combine(state, other, kNow));

  // A second file alone is refused at 501 records. With no second file, the state is accepted but
  // compatibilityCurrent is false.
  EXPECT_FALSE(SlotLedgerAcceptance::combine(std::nullopt, records(501), kNow));
  const auto missing = SlotLedgerAcceptance::combine(state, std::nullopt, kNow);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->compatibilityCurrent);
}

TEST(SlotLedgerFilesTest, WallClockSetBackDoesNotRefuseTheProfilesOwnFiles) {
  SlotHistoryFile state;
  state.records = records(3);
  state.pending = held(kNow);
  state.unresolved = {held(kNow - 10)};
  // The same files read after the clock went back an hour.
  const auto result = SlotLedgerAcceptance::combine(state, state.records, kNow - 3'600'000);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->records.size(), 3U);
  EXPECT_TRUE(result->pending);
}

// An entry that covers by its time alone and lies past the tolerance ahead of the reading time
// keeps a cover that ends at the reading time; an entry tied to its start keeps its own time, and
// neither makes the files unreadable.
TEST(SlotLedgerFilesTest, AFarFutureEntryIsReadWithItsCoverBroughtBackToTheReadingTime) {
  // A far-future time in milliseconds since the epoch, used as it stands.
  constexpr std::int64_t k2099 = 4'102'444'800'000;
  struct Row {
    const char* name;
    std::int64_t observedAt;
    std::optional<std::int64_t> startedAt;
    std::int64_t kept;
  };
  // The tolerance is 6,000 ms: an entry at kNow + 6,000 keeps its time, while kNow + 6,001 and
  // later are brought to kNow - 6,000. An entry with a start keeps even a far-future time.
  const Row rows[] = {
      {"within the tolerance", kNow + 6'000, std::nullopt, kNow + 6'000},
      {"past the tolerance", kNow + 6'001, std::nullopt, kNow - 6'000},
      {"in 2099", k2099, std::nullopt, kNow - 6'000},
      {"in 2099, tied to its start", k2099, k2099 - 1'000, k2099},
  };
  for (const auto& row : rows) {
    SlotHistoryFile state;
    state.records = records(2);
    auto entry = held(row.observedAt);
    entry.startedAt = row.startedAt;
    state.pending = entry;
    // The same entry is both pending and unresolved, so both paths are checked against the same
    // expected time.
    state.unresolved = {entry};
    const auto contents = SlotLedgerAcceptance::combine(state, std::nullopt, kNow);
    ASSERT_TRUE(contents) << row.name;
    EXPECT_EQ(contents->unresolved.at(0).observedAt, row.kept) << row.name;
    EXPECT_EQ(contents->pending->observedAt, row.kept) << row.name;
  }
}

TEST(SlotLedgerFolderTest, WritesOnlyBytesThatChangedAndRetriesAfterAFailure) {
  jix::test::TempDir dir;
  jix::test::FaultyCalls calls;
  SlotLedgerFolder folder(calls);
  // The folder opens at a root directory plus a relative profile path.
  ASSERT_EQ(folder.open({dir.path().string(), "members/p"}), SlotLedgerFolder::OpenStatus::opened);
  ASSERT_TRUE(folder.write(SlotLedgerFolder::kStateName, "{\"a\":1}"));
  calls.fault = jix::test::FaultyCalls::Fault::rename;
  // With renames failing, a write of unchanged bytes still succeeds because nothing is written;
  // new bytes then fail, and the same write succeeds once the fault is cleared.
  EXPECT_TRUE(folder.write(SlotLedgerFolder::kStateName, "{\"a\":1}")) << "the same bytes are not written again";
  EXPECT_FALSE(folder.write(SlotLedgerFolder::kStateName, "{\"a\":2}"));
  calls.fault = jix::test::FaultyCalls::Fault::none;
  EXPECT_TRUE(folder.write(SlotLedgerFolder::kStateName, "{\"a\":2}"));

  // A second holder of the folder is told so and gets nothing open.
  SlotLedgerFolder second(calls);
  // The second holder gets busy while the first holds the folder, and its writes fail; after
  // close(), it opens the folder.
  EXPECT_EQ(second.open({dir.path().string(), "members/p"}), SlotLedgerFolder::OpenStatus::busy);
  EXPECT_FALSE(second.write(SlotLedgerFolder::kStateName, "{}"));
  folder.close();
  EXPECT_EQ(second.open({dir.path().string(), "members/p"}), SlotLedgerFolder::OpenStatus::opened);
}

}  // namespace
}  // namespace jix::slots
