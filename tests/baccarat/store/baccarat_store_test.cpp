/*
 * Drives BaccaratStore through its public calls the way the app would. Helpers build reader
 * messages stamped with the test clock and kNonce. They hand each one to receive or take with an
 * origin, a frame URL and an engine frame, and the tests then check the store's tables, records,
 * connection state, status text, and the history and audit files under a temporary data folder.
 * Time moves only when a test advances the clock, and main-loop work the store posts runs only
 * when the ManualScheduler is pumped, so each test decides whether a history load or write has
 * ended. The fixture rebuilds the store with makeStore to test reloading from disk, or over
 * FaultyCalls to make one file-system step fail. Parameterised suites cover message intake,
 * unreadable history files and write faults at each step, and the shoe fixtures feed dealt rows to
 * test forecasts and their audit files.
 */
#include "baccarat/store/baccarat_store.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../support/baccarat_events.hpp"
#include "../../support/faulty_system_calls.hpp"
#include "../../support/pump_until.hpp"
#include "../../support/temp_dir.hpp"
#include "../model/shoe_fixtures.hpp"
#include "baccarat/model/t9_shoe_audit_storage.hpp"
#include "platform/files.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace jix::baccarat {
namespace {

namespace json = platform::json;

// Milliseconds the clock starts at. History rounds in the file cases are dated against it: with
// the clock still at kStart, a round at kStart + 6'001 is refused as "observed 6,001 ms ahead",
// while one at kStart - 1'000 loads.
constexpr std::int64_t kStart = 1'700'000'000'000;
// Every helper and every send passes this value as the expected nonce. The intake rows show that
// 48 upper-case 'A's are refused for their form, and 48 'b's are refused for not matching it.
const std::string kNonce(48, 'a');
const std::string kT9 = "https://t9.example";
const std::string kT9Test = "https://t9-test.example";
const std::string kH5 = "https://t9-h5.example";
const std::string kDG = "https://dg.example";
const std::string kMT = "https://mt1.example";
// The reader frame must sit on exactly this scheme, host and path. The intake rows refuse another
// path, another host, a port and a user part, and matchesFrame refuses plain http.
const std::string kT9Frame = kT9 + "/VideoBaccarat/index.html";
const std::string kT9TestFrame = kT9Test + "/VideoBaccarat/index.html";
const std::string kDGFrame = kDG + "/ddnewpc/index.html";
// 24 lower-case hex characters. switchMember refuses the same key in upper case and a key one
// character short, and either refusal leaves the store on memory.
const std::string kProfile = "0123456789abcdef01234567";
// Name of the T9 origin's history file inside a profile folder. The DG origin uses a name of its
// own, as TheFirstTableEventOfAnotherOriginWaitsForThatOriginsHistory shows.
const std::string kHistoryName = "t9-public-production-v1.json";
// The engine's frame the reader posts from.
const platform::web::FrameRef kReaderFrame{platform::web::WebViewId{1}, 4'294'967'297};

// The origins the store accepts messages from, in the field order of BaccaratOrigins. An origin
// outside them, such as the one in the "unknown origin" row, is refused.
platform::BaccaratOrigins origins() {
  return {kT9, kT9Test, kH5, kDG, "https://dg-m.example", "https://dg-cdn.example", kMT, "https://mt2.example"};
}

using test::bankerWin;
using test::playerWin;
using test::toValue;

// Serialises a history with the same toJson the store's files hold. A bad-file case can then
// change one thing (schema, origin, a record or a conflict key) while every other part stays
// valid.
std::string historyText(const std::string& origin, const std::vector<T9BaccaratRound>& records,
                        const std::vector<std::string>& conflicts = {}, bool review = false, std::int64_t schema = 1) {
  return T9BaccaratHistory{schema, origin, records, conflicts, review}.toJson().dump();
}

// Fixture holding one store over a fresh temporary folder, the clock and scheduler it runs on, and
// a count of its change notifications.
class BaccaratStoreTest : public testing::Test {
 protected:
  // Every test starts from a store with no features, real system calls and no profile, so history
  // lives in memory until switchToProfile.
  BaccaratStoreTest() { makeStore({}); }

  // Resetting first ends the old store before the new one opens the same data folder; the reload
  // tests rely on this to read what the old store wrote. The changed signal is connected again so
  // notifications counts the new store. Pass the fixture's calls to make the faults set on it
  // reach this store; the default real calls ignore them.
  void makeStore(BaccaratStore::Features features, platform::SystemCalls& calls = platform::SystemCalls::real()) {
    store.reset();
    store =
        std::make_unique<BaccaratStore>(clock, scheduler, origins(), (temp.path() / "data").string(), features, calls);
    connection = store->changed.connect([this] { ++notifications; });
  }

  // Where a profile's history file, lock file, audit files and temporary files live. The folder
  // exists only once the store has opened the profile or a test has written into it.
  [[nodiscard]] std::filesystem::path profileDirectory() const { return temp.path() / "data" / "members" / kProfile; }

  // Messages are stamped with the clock's time when they are built. A body built before
  // clock.advanceMs therefore carries the older checkedAt, which is why ASecondReaderTakesOver
  // sets it again.
  [[nodiscard]] test::BaccaratEvents events() const { return {clock, kNonce}; }

  json::Value message(const std::string& kind, const std::string& provider = "T9") const {
    return events().message(kind, provider);
  }

  // Table 7 by default. That is the table connect leaves shown, and the one that shoe and bankroll
  // messages must name.
  json::Value heartbeat(std::optional<std::int64_t> activeTable = 7) const { return events().heartbeat(activeTable); }

  json::Value tableEvent(std::int64_t table, const std::string& round, int status,
                         const std::optional<T9BaccaratResult>& result = std::nullopt,
                         std::optional<std::vector<std::string>> road = std::nullopt) const {
    return events().tableEvent(table, round, status, result, std::move(road));
  }

  // Waits for the history write the message asked for, as every test that looks at the file or
  // at the write's flags after a message must.
  bool send(const json::Value& body, const std::string& origin = kT9, const std::string& frame = kT9Frame,
            const platform::web::FrameRef& engineFrame = kReaderFrame) {
    // receive returns whether the message was taken. Tests may read historySaveFailed and the file
    // only after the flush, because before it the writer may still be busy.
    const bool taken = store->receive(body, origin, frame, kNonce, engineFrame);
    store->flushHistoryWrites();
    return taken;
  }

  // A present, hooked and online T9 reader showing table 7.
  void connect(const std::string& origin = kT9, const std::string& frame = kT9Frame,
               const std::string& provider = "T9") {
    // Presence comes first, then a heartbeat of the same provider. The heartbeat makes the reader
    // online and names table 7, and only then does connected() hold.
    auto presence = message("presence", provider);
    ASSERT_TRUE(send(presence, origin, frame));
    auto beat = heartbeat();
    // The provider must match the origin's platform, so a DG connect sends a DG heartbeat from the
    // DG origin.
    beat["provider"] = provider;
    ASSERT_TRUE(send(beat, origin, frame));
    ASSERT_TRUE(store->connected());
  }

  // Switches to the profile and waits for its history, which is read on the writer.
  void switchToProfile() {
    // Must succeed because kProfile has a valid form. Once the call returns, records loaded from
    // disk are already in memory.
    ASSERT_TRUE(store->switchMember(kProfile, std::nullopt));
    store->flushHistoryWrites();
  }

  // The profile folder's lock, held as another process would hold it.
  [[nodiscard]] platform::FileLock holdHistoryLock() const {
    // CreateMissing::no means the profile folder must already exist, so call this after
    // switchToProfile. While the returned lock is held, the store cannot take the same lock file,
    // and its history writes fail at once.
    const auto directory = platform::openRootDirectory(profileDirectory().string(), platform::CreateMissing::no);
    EXPECT_TRUE(directory.ok());
    return platform::FileLock::tryAcquire(directory.directory, ".t9-public-history.lock");
  }

  // Creates the parent folders so a file can be planted before the store has made the profile
  // folder, and overwrites any file already there.
  void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Reads the bytes exactly, so a test can compare a file with its earlier contents and prove it
  // was not rewritten.
  [[nodiscard]] static std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  platform::FakeClock clock{kStart};
  // Work the store posts to the main loop waits here until a test pumps or runs it, timed by the
  // clock above.
  platform::ManualScheduler scheduler{clock};
  test::TempDir temp;
  // Declared before the store, which keeps a reference to it.
  test::FaultyCalls calls;
  std::unique_ptr<BaccaratStore> store;
  // Counts changed signals of the current store. Tests set it back to zero before the step they
  // measure.
  int notifications = 0;
  platform::Connection connection;
};

// ---- State and lifecycle ---------------------------------------------------------------------

TEST_F(BaccaratStoreTest, AFreshStoreWaitsForAGameAndNamesT9) {
  // With no reader, the store defaults to the T9 platform and keeps history in memory only.
  EXPECT_EQ(store->statusText(), "開啟 T9、DG 或 MT 百家樂後自動同步");
  EXPECT_FALSE(store->connected());
  EXPECT_EQ(store->platform(), JixBaccaratPlatform::t9);
  EXPECT_EQ(store->platformTitle(), "T9 百家樂");
  EXPECT_EQ(store->detectedGame(), "T9-Baccarat");
  EXPECT_EQ(store->sessionID().size(), 36u);
  EXPECT_FALSE(store->historyUsesStorage());
}

// Two timeouts end a connection: six seconds since the store last accepted a message, and fifteen
// seconds since the client's own lastMessageAt. Traced: connected at 5,999 ms, not at 6,000. A
// heartbeat then claiming a last message 14,999 ms ago is taken and reconnects the reader, and one
// more millisecond makes that claim 15,000 ms old.
TEST_F(BaccaratStoreTest, ConnectionEndsAtFifteenSecondsOfClientSilenceOrSixSecondsWithoutMessages) {
  connect();
  EXPECT_EQ(store->statusText(), "等待目前牌桌") << "table 7 has sent nothing yet";
  clock.advanceMs(5'999);
  EXPECT_TRUE(store->connected());
  clock.advanceMs(1);
  EXPECT_FALSE(store->connected()) << "six seconds since the last accepted message";
  EXPECT_EQ(store->statusText(), "等待牌桌訊息");

  auto beat = heartbeat();
  beat["lastMessageAt"] = clock.nowMs() - 14'999;
  ASSERT_TRUE(send(beat));
  EXPECT_TRUE(store->connected());
  clock.advanceMs(1);
  EXPECT_FALSE(store->connected()) << "the client's last message is 15,000 ms old";
}

// Status 103 makes a table ready, status 104 makes it shuffling, and a table never heard from is
// missing. Freshness is judged against the time passed in. Before the event's time, or 15,000 ms
// or more after it, the table is stale; 14,999 ms after it, the table is still ready. Only a ready
// table can be confirmed, and view ignores a table the store does not hold.
TEST_F(BaccaratStoreTest, CandidateAvailabilityFollowsFreshnessReviewAndStatus) {
  connect();
  ASSERT_TRUE(send(tableEvent(9, "1001", 103)));
  ASSERT_TRUE(send(tableEvent(10, "1001", 104)));
  EXPECT_EQ(store->candidateAvailability(9, clock.nowMs()), BaccaratCandidateAvailability::ready);
  EXPECT_EQ(store->candidateAvailability(10, clock.nowMs()), BaccaratCandidateAvailability::shuffling);
  EXPECT_EQ(store->candidateAvailability(11, clock.nowMs()), BaccaratCandidateAvailability::missing);
  EXPECT_EQ(store->candidateAvailability(9, clock.nowMs() - 1), BaccaratCandidateAvailability::stale);
  EXPECT_EQ(store->candidateAvailability(9, clock.nowMs() + 14'999), BaccaratCandidateAvailability::ready);
  EXPECT_EQ(store->candidateAvailability(9, clock.nowMs() + 15'000), BaccaratCandidateAvailability::stale);
  EXPECT_TRUE(store->confirmCandidate(9));
  EXPECT_EQ(store->confirmedCandidateID(), 9);
  EXPECT_FALSE(store->confirmCandidate(10));

  store->view(42);
  EXPECT_FALSE(store->manualTableID()) << "an unknown table cannot be viewed";
  store->view(9);
  EXPECT_EQ(store->manualTableID(), 9);
  EXPECT_EQ(store->selectedTable()->id, 9);
}

// stopReaderKeepingHistory drops the reader, its tables and its session, but keeps the records. It
// starts a strategy epoch at the current time, so rounds seen before it no longer count as
// observations.
TEST_F(BaccaratStoreTest, ARefreshKeepsRecordsAndVoidsTheSession) {
  connect();
  ASSERT_TRUE(send(tableEvent(7, "1001", 107, bankerWin())));
  ASSERT_EQ(store->records().size(), 1u);
  const auto session = store->sessionID();
  store->stopReaderKeepingHistory();
  EXPECT_NE(store->sessionID(), session);
  EXPECT_FALSE(store->isPresent());
  EXPECT_TRUE(store->tables().empty());
  EXPECT_EQ(store->records().size(), 1u);
  EXPECT_EQ(store->strategyObservationEpoch(), clock.nowMs());

  auto presence = message("presence");
  // A different frame id of the same origin is a new reader. Because the old reader was stopped,
  // this one is taken and continues the same origin's records.
  presence["frameID"] = "reader-2";
  ASSERT_TRUE(send(presence));
  EXPECT_EQ(store->records().size(), 1u) << "a new frame of the same origin continues the records";
}

// A DG source is offered six strategies, none of them the shoe model.
TEST_F(BaccaratStoreTest, DGSourcesOfferNoShoeModelStrategy) {
  connect(kDG, kDGFrame, "DG");
  const auto strategies = store->availableStrategies();
  EXPECT_EQ(std::count(strategies.begin(), strategies.end(), JixBaccaratPlanStrategy::shoe), 0);
  EXPECT_EQ(strategies.size(), 6u);
  EXPECT_EQ(store->detectedGame(), "DG-Baccarat");
}

// ---- Message intake --------------------------------------------------------------------------

struct IntakeCase {
  // Printed by PrintTo, so a failing row shows its name instead of a byte dump.
  const char* name;
  // Changes the valid table event, or its origin, frame URL and nonce, to make exactly one case.
  std::function<void(json::Value& body, std::string& origin, std::string& frame, std::string& nonce)> change;
  // Whether receive should take the message after the change.
  bool accepted;

  friend void PrintTo(const IntakeCase& row, std::ostream* out) { *out << row.name; }
};

// Pads a message with an ignored key to exactly `bytes` bytes in its canonical encoding.
void padTo(json::Value& body, std::size_t bytes) {
  // The empty pad is set first so that the measured size already includes the key; the pad is then
  // filled with the difference. If the body with an empty pad encodes to 300 bytes, padTo(body,
  // 4'096) adds 3,796 'x's. bytes must not be smaller than that measured size.
  body["pad"] = "";
  const std::size_t size = json::canonical(body).size();
  body["pad"] = std::string(bytes - size, 'x');
}

class BaccaratStoreIntake : public BaccaratStoreTest, public testing::WithParamInterface<IntakeCase> {};

// Each row starts from an accepted banker final on table 8 with a one-token road, sent from the
// connected T9 reader. A refused message must leave no trace: no notification, no table 8, and the
// records as before. Accepted rows are checked only for acceptance. receive is called directly
// because nothing needs to be waited for.
TEST_P(BaccaratStoreIntake, ChecksEveryMessageInOrder) {
  connect();
  notifications = 0;
  const auto records = store->records();
  auto body = tableEvent(8, "1001", 107, bankerWin(), std::vector<std::string>{"banker"});
  std::string origin = kT9;
  std::string frame = kT9Frame;
  std::string nonce = kNonce;
  GetParam().change(body, origin, frame, nonce);
  const bool accepted = store->receive(body, origin, frame, nonce, kReaderFrame);
  EXPECT_EQ(accepted, GetParam().accepted);
  if (!GetParam().accepted) {
    EXPECT_EQ(notifications, 0) << "a refusal changes nothing";
    EXPECT_FALSE(store->tables().contains(8));
    EXPECT_EQ(store->records(), records);
  }
}

// checkedAt must differ from the clock by less than this many milliseconds, either way.
const std::int64_t kSkew = 6'000;

// The boundary rows come in pairs. A table event of 4,096 bytes is taken and one of 4,097 refused.
// A checkedAt 5,999 ms off is taken and one 6,000 ms off refused. Round "01" is taken while "0"
// and "000" are refused, and a frame id of 81 characters is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaccaratStoreIntake,
    testing::Values(
        IntakeCase{"accepted", [](auto&, auto&, auto&, auto&) {}, true},
        IntakeCase{"frame on another path", [](auto&, auto&, auto& f, auto&) { f = kT9 + "/other.html"; }, false},
        IntakeCase{"frame on another host",
                   [](auto&, auto&, auto& f, auto&) { f = kT9Test + "/VideoBaccarat/index.html"; }, false},
        IntakeCase{"frame on another port",
                   [](auto&, auto&, auto& f, auto&) { f = kT9 + ":8443/VideoBaccarat/index.html"; }, false},
        IntakeCase{"frame with a user",
                   [](auto&, auto&, auto& f, auto&) { f = "https://u@t9.example/VideoBaccarat/index.html"; }, false},
        IntakeCase{"nonce not 48 hex digits",
                   [](auto& b, auto&, auto&, auto& n) {
                     // The nonce is set in both the body and the expected value, so only its form
                     // is wrong, not a mismatch between them.
                     n = std::string(48, 'A');
                     b["nonce"] = n;
                   },
                   false},
        IntakeCase{"body not an object", [](auto& b, auto&, auto&, auto&) { b = json::Value("table"); }, false},
        IntakeCase{"over 16,384 bytes",
                   [](auto& b, auto&, auto&, auto&) {
                     // Switching the kind first keeps this row on the 16,384-byte limit for every
                     // message, rather than on the smaller table-event limit.
                     b["kind"] = "client";
                     padTo(b, 16'385);
                   },
                   false},
        IntakeCase{"required key missing", [](auto& b, auto&, auto&, auto&) { b.erase("game"); }, false},
        IntakeCase{"key of the wrong type", [](auto& b, auto&, auto&, auto&) { b["checkedAt"] = "now"; }, false},
        IntakeCase{"other channel", [](auto& b, auto&, auto&, auto&) { b["channel"] = "jix:mobile-readonly"; }, false},
        IntakeCase{"protocol 2", [](auto& b, auto&, auto&, auto&) { b["protocolVersion"] = 2; }, false},
        IntakeCase{"other nonce", [](auto& b, auto&, auto&, auto&) { b["nonce"] = std::string(48, 'b'); }, false},
        IntakeCase{"unknown origin",
                   [](auto&, auto& o, auto& f, auto&) {
                     // The frame follows the origin, so the origin alone is what the store
                     // refuses.
                     o = "https://t9.example.net";
                     f = o + "/VideoBaccarat/index.html";
                   },
                   false},
        IntakeCase{"provider of another platform", [](auto& b, auto&, auto&, auto&) { b["provider"] = "DG"; }, false},
        IntakeCase{"provider in lower case", [](auto& b, auto&, auto&, auto&) { b["provider"] = "t9"; }, false},
        IntakeCase{"other game", [](auto& b, auto&, auto&, auto&) { b["game"] = "Roulette"; }, false},
        IntakeCase{"unknown kind", [](auto& b, auto&, auto&, auto&) { b["kind"] = "debug"; }, false},
        IntakeCase{"table event of 4,096 bytes", [](auto& b, auto&, auto&, auto&) { padTo(b, 4'096); }, true},
        IntakeCase{"table event of 4,097 bytes", [](auto& b, auto&, auto&, auto&) { padTo(b, 4'097); }, false},
        IntakeCase{"client report of 4,097 bytes",
                   [](auto& b, auto&, auto&, auto&) {
                     b["kind"] = "client";
                     padTo(b, 4'097);
                   },
                   false},
        IntakeCase{"frame id with capitals", [](auto& b, auto&, auto&, auto&) { b["frameID"] = "Reader-1"; }, false},
        IntakeCase{"frame id of 81 characters",
                   [](auto& b, auto&, auto&, auto&) { b["frameID"] = std::string(81, 'r'); }, false},
        IntakeCase{
            "checked 5,999 ms ago",
            [](auto& b, auto&, auto&, auto&) { b["checkedAt"] = b["checkedAt"].template get<std::int64_t>() - 5'999; },
            true},
        IntakeCase{
            "checked 5,999 ms ahead",
            [](auto& b, auto&, auto&, auto&) { b["checkedAt"] = b["checkedAt"].template get<std::int64_t>() + 5'999; },
            true},
        IntakeCase{
            "checked 6,000 ms ago",
            [](auto& b, auto&, auto&, auto&) { b["checkedAt"] = b["checkedAt"].template get<std::int64_t>() - kSkew; },
            false},
        IntakeCase{
            "checked 6,000 ms ahead",
            [](auto& b, auto&, auto&, auto&) { b["checkedAt"] = b["checkedAt"].template get<std::int64_t>() + kSkew; },
            false},
        IntakeCase{"checked at the lowest integer",
                   [](auto& b, auto&, auto&, auto&) { b["checkedAt"] = std::numeric_limits<std::int64_t>::min(); },
                   false},
        IntakeCase{"active table 0", [](auto& b, auto&, auto&, auto&) { b["activeTableId"] = 0; }, false},
        IntakeCase{"active table 1,000,000", [](auto& b, auto&, auto&, auto&) { b["activeTableId"] = 1'000'000; },
                   false},
        IntakeCase{"h5 event from a table page", [](auto& b, auto&, auto&, auto&) { b["h5"] = true; }, false},
        IntakeCase{"table 0", [](auto& b, auto&, auto&, auto&) { b["tableId"] = 0; }, false},
        IntakeCase{"no round", [](auto& b, auto&, auto&, auto&) { b.erase("roundId"); }, false},
        IntakeCase{"round not in T9 form", [](auto& b, auto&, auto&, auto&) { b["roundId"] = "202401010001R1"; },
                   false},
        IntakeCase{"T9 round 0", [](auto& b, auto&, auto&, auto&) { b["roundId"] = "0"; }, false},
        IntakeCase{"T9 round of zeros", [](auto& b, auto&, auto&, auto&) { b["roundId"] = "000"; }, false},
        IntakeCase{"T9 round with a leading zero", [](auto& b, auto&, auto&, auto&) { b["roundId"] = "01"; }, true},
        IntakeCase{"unknown stage 111", [](auto& b, auto&, auto&, auto&) { b["gameStatus"] = 111; }, false},
        IntakeCase{"unknown road status", [](auto& b, auto&, auto&, auto&) { b["roadStatus"] = "stale"; }, false},
        IntakeCase{"road with another token",
                   [](auto& b, auto&, auto&, auto&) { b["road"] = std::vector<std::string>{"dragon"}; }, false},
        IntakeCase{"road of 129 tokens",
                   [](auto& b, auto&, auto&, auto&) { b["road"] = std::vector<std::string>(129, "banker"); }, false},
        IntakeCase{"missing road that has a road", [](auto& b, auto&, auto&, auto&) { b["roadStatus"] = "missing"; },
                   false},
        IntakeCase{"T9 history-only final", [](auto& b, auto&, auto&, auto&) { b["historyOnly"] = true; }, false},
        IntakeCase{"another reader while the pinned one is live",
                   [](auto& b, auto&, auto&, auto&) { b["frameID"] = "reader-2"; }, false}));

// take reports why a message is refused. Every row starts again from the same accepted table event
// and frame, with one change. The H5 row moves the frame to the site root and marks it a
// sub-frame, so it is refused as an H5 claim from a sub-frame rather than as a wrong page. No row
// may add table 8.
TEST_F(BaccaratStoreTest, NamesWhyItRefusesAMessage) {
  connect();
  using Change = std::function<void(json::Value & body, BaccaratMessageFrame & from)>;
  const struct {
    const char* name;
    Change change;
    BaccaratRefusal refusal;
  } rows[] = {
      {"frame on another path", [](auto&, auto& f) { f.url = platform::Url::parse(kT9 + "/other.html"); },
       BaccaratRefusal::notReaderPage},
      {"over 16,384 bytes",
       [](auto& b, auto&) {
         b["kind"] = "client";
         padTo(b, 16'385);
       },
       BaccaratRefusal::tooLarge},
      {"required key missing", [](auto& b, auto&) { b.erase("game"); }, BaccaratRefusal::notAnEvent},
      {"other nonce", [](auto& b, auto&) { b["nonce"] = std::string(48, 'b'); }, BaccaratRefusal::wrongNonce},
      {"provider of another platform", [](auto& b, auto&) { b["provider"] = "DG"; }, BaccaratRefusal::wrongProvider},
      {"table event of 4,097 bytes", [](auto& b, auto&) { padTo(b, 4'097); }, BaccaratRefusal::eventTooLarge},
      {"frame id with capitals", [](auto& b, auto&) { b["frameID"] = "Reader-1"; }, BaccaratRefusal::badFrameID},
      {"checked 6,000 ms ago",
       [](auto& b, auto&) { b["checkedAt"] = b["checkedAt"].template get<std::int64_t>() - 6'000; },
       BaccaratRefusal::clockSkew},
      {"H5 claim from a sub-frame",
       [](auto& b, auto& f) {
         b["h5"] = true;
         f.url = platform::Url::parse(kT9 + "/");
         f.isMainFrame = false;
       },
       BaccaratRefusal::h5FromSubFrame},
      {"another reader while this one is live", [](auto& b, auto&) { b["frameID"] = "reader-2"; },
       BaccaratRefusal::otherSourceLive},
      {"client report", [](auto& b, auto&) { b["kind"] = "client"; }, BaccaratRefusal::clientReport},
      {"table id 0", [](auto& b, auto&) { b["tableId"] = 0; }, BaccaratRefusal::badTableEvent},
      {"unknown road status", [](auto& b, auto&) { b["roadStatus"] = "stale"; }, BaccaratRefusal::badRoad},
  };
  for (const auto& row : rows) {
    auto body = tableEvent(8, "1001", 107, bankerWin(), std::vector<std::string>{"banker"});
    // Origin, frame URL, engine frame, and whether the frame is the main frame, in that order; the
    // H5 row sets the last one to false.
    BaccaratMessageFrame from{kT9, platform::Url::parse(kT9Frame), kReaderFrame, true};
    row.change(body, from);
    const auto result = store->take(body, from, kNonce);
    ASSERT_FALSE(result.accepted()) << row.name;
    EXPECT_EQ(result.refusal(), row.refusal) << row.name << ": " << name(result.refusal());
  }
  EXPECT_FALSE(store->tables().contains(8));
}

// An accepted take hands back the fields the session acts on, with checkedAt equal to the clock
// because the helpers stamp messages with it. A visible identity comes from the site root and
// carries no engine frame.
TEST_F(BaccaratStoreTest, AnAcceptedMessageCarriesWhatTheSessionActsOn) {
  connect();
  const auto body = tableEvent(8, "1001", 101);
  const auto result = store->take(body, {kT9, platform::Url::parse(kT9Frame), kReaderFrame, true}, kNonce);
  ASSERT_TRUE(result.accepted()) << name(result.refusal());
  const BaccaratAcceptedMessage& message = result.value();
  EXPECT_EQ(message.kind, "table");
  EXPECT_EQ(message.frameID, body["frameID"].get<std::string>());
  EXPECT_EQ(message.tableID, 8);
  EXPECT_EQ(message.activeTableID, body["activeTableId"].get<std::int64_t>());
  EXPECT_EQ(message.checkedAt, clock.nowMs());

  const auto visible =
      store->takeVisibleIdentity(events().visibleGame(true), {kT9, platform::Url::parse(kT9 + "/"), {}, true}, kNonce);
  ASSERT_TRUE(visible.accepted()) << name(visible.refusal());
  EXPECT_EQ(visible.value().checkedAt, clock.nowMs());
}

// Traced: the DG presence 5,000 ms after the T9 final is refused, because the pinned reader spoke
// less than six seconds ago; at 6,000 ms it is taken. Its checkedAt is stamped again first: the
// body was built at the start and would now be 6,000 ms old, which the skew rule refuses. Taking
// the DG origin clears the T9 records from memory.
TEST_F(BaccaratStoreTest, ASecondReaderTakesOverOnlyAfterSixSecondsOfSilence) {
  connect();
  ASSERT_TRUE(send(tableEvent(7, "1001", 107, bankerWin())));
  auto other = message("presence", "DG");
  other["frameID"] = "reader-2";
  clock.advanceMs(5'000);
  EXPECT_FALSE(send(other, kDG, kDGFrame));
  clock.advanceMs(1'000);
  other["checkedAt"] = clock.nowMs();
  ASSERT_TRUE(send(other, kDG, kDGFrame));
  EXPECT_TRUE(store->records().empty()) << "another origin starts from nothing";
  EXPECT_EQ(store->platform(), JixBaccaratPlatform::dg);
}

TEST_F(BaccaratStoreTest, ThePinnedReaderIsBoundToItsEngineFrameAsWellAsItsFrameID) {
  connect();
  // Another frame of the same origin that learned the reader's frame id posts under it.
  const platform::web::FrameRef impostor{kReaderFrame.view, kReaderFrame.frame + 1};
  const platform::web::FrameRef otherView{platform::web::WebViewId{2}, kReaderFrame.frame};
  // Both frames try a final and a leaving message. Neither may record a round or end the pinned
  // reader.
  for (const auto& frame : {impostor, otherView}) {
    EXPECT_FALSE(send(tableEvent(7, "1001", 107, bankerWin()), kT9, kT9Frame, frame));
    EXPECT_FALSE(send(message("leaving"), kT9, kT9Frame, frame));
  }
  EXPECT_TRUE(store->records().empty());
  EXPECT_TRUE(store->connected()) << "the pinned reader is untouched";
  ASSERT_TRUE(send(tableEvent(7, "1001", 107, bankerWin())));
  EXPECT_EQ(store->records().size(), 1u);

  // After six seconds of silence another frame may take over, as any new reader may.
  clock.advanceMs(6'000);
  // A presence alone is enough for the other frame to become the pinned reader, and the frame
  // pinned before is then refused like any other.
  ASSERT_TRUE(send(message("presence"), kT9, kT9Frame, impostor));
  EXPECT_FALSE(send(heartbeat(), kT9, kT9Frame, kReaderFrame)) << "the old frame is no longer the source";
}

// lastMessageAt may be up to 1,500 ms ahead of the clock, but not 1,501. An offline heartbeat
// disconnects the reader and starts a strategy epoch at its own checkedAt, here 10 ms ahead. A
// heartbeat stamped earlier than the last one taken is refused, and one without an active table
// clears it.
TEST_F(BaccaratStoreTest, HeartbeatsKeepTheirSlackAndOrder) {
  ASSERT_TRUE(send(message("presence")));
  auto early = heartbeat();
  early["lastMessageAt"] = clock.nowMs() + 1'501;
  EXPECT_FALSE(send(early));
  early["lastMessageAt"] = clock.nowMs() + 1'500;
  EXPECT_TRUE(send(early));

  auto offline = heartbeat();
  offline["online"] = false;
  offline["checkedAt"] = clock.nowMs() + 10;
  ASSERT_TRUE(send(offline));
  EXPECT_EQ(store->strategyObservationEpoch(), clock.nowMs() + 10);
  EXPECT_FALSE(store->connected());

  auto older = heartbeat();
  older["checkedAt"] = clock.nowMs() + 5;
  EXPECT_FALSE(send(older)) << "older than the last accepted heartbeat";

  auto noTable = heartbeat(std::nullopt);
  noTable["checkedAt"] = clock.nowMs() + 20;
  ASSERT_TRUE(send(noTable));
  EXPECT_FALSE(store->activeTableID());
}

// A bankroll is taken only when the snapshot's provider, the message's provider and the origin
// agree, and its tableId equals the active table. Changing activeTableId to 8 gets the same
// snapshot refused.
TEST_F(BaccaratStoreTest, BankrollIsTakenOnlyForTheShownTableOfItsOwnProvider) {
  connect(kDG, kDGFrame, "DG");
  auto bankroll = message("bankroll", "DG");
  JixBaccaratWalletSnapshot snapshot{7, 100'000, 100, 50'000, 100, true, clock.nowMs() - 10, std::nullopt};
  bankroll["bankroll"] = snapshot.toJson();
  bankroll["tableId"] = 7;
  bankroll["activeTableId"] = 7;
  EXPECT_FALSE(send(bankroll, kDG, kDGFrame)) << "a snapshot without a provider counts as T9";
  snapshot.provider = "DG";
  bankroll["bankroll"] = snapshot.toJson();
  ASSERT_TRUE(send(bankroll, kDG, kDGFrame));
  EXPECT_EQ(store->wallet(), snapshot);
  bankroll["activeTableId"] = 8;
  EXPECT_FALSE(send(bankroll, kDG, kDGFrame));
  store->stopReaderKeepingHistory();
  EXPECT_FALSE(store->wallet()) << "a balance does not outlive its reader";
}

// checkedAt may arrive as a double, and 0.5 ms past the clock is taken. 1e300, -1e300 and 9.3e18,
// which lies beyond the int64 range, must be refused by the range check rather than converted. A
// missing present key, a table-page frame and another origin are refused too.
TEST_F(BaccaratStoreTest, VisibleIdentityRangeChecksItsTimeBeforeConvertingIt) {
  const std::string root = kT9 + "/";
  auto body = test::BaccaratEvents{clock, kNonce, "visible-1"}.visibleGame(true);
  body["checkedAt"] = static_cast<double>(clock.nowMs()) + 0.5;
  ASSERT_TRUE(store->receiveVisibleIdentity(body, kT9, root, kNonce));
  EXPECT_TRUE(store->visibleIdentity());
  EXPECT_EQ(store->statusText(), "已辨識 · 資料未連接");

  for (const double bad : {1e300, -1e300, 9.3e18}) {
    body["checkedAt"] = bad;
    EXPECT_FALSE(store->receiveVisibleIdentity(body, kT9, root, kNonce)) << bad;
  }
  body["checkedAt"] = clock.nowMs();
  body.erase("present");
  EXPECT_FALSE(store->receiveVisibleIdentity(body, kT9, root, kNonce));
  body["present"] = false;
  EXPECT_FALSE(store->receiveVisibleIdentity(body, kT9, kT9Frame, kNonce)) << "only the root page";
  EXPECT_FALSE(store->receiveVisibleIdentity(body, kDG, kDG + "/", kNonce));
}

// Each platform has its own reader pages. A doubled slash is accepted on the T9 production origin
// but not on the test origin, DG takes its mobile page, and MT takes its root but only on its own
// origin. An absent URL and plain http never match. Visible frames are the root of the H5 origin,
// not of the T9 test origin.
TEST_F(BaccaratStoreTest, FrameRulesFollowEachPlatformsPages) {
  EXPECT_TRUE(store->matchesFrame(kT9 + "//VideoBaccarat/index_Mobile.html", kT9));
  EXPECT_FALSE(store->matchesFrame(kT9Test + "//VideoBaccarat/index_Mobile.html", kT9Test));
  EXPECT_TRUE(store->matchesFrame(kT9Test + "/VideoBaccarat/index_Mobile.html", kT9Test));
  EXPECT_TRUE(store->matchesFrame(kDG + "/ddnewwap/index.html", kDG));
  EXPECT_TRUE(store->matchesFrame(kMT + "/", kMT));
  EXPECT_FALSE(store->matchesFrame(kMT + "/", kDG));
  EXPECT_FALSE(store->matchesFrame(std::nullopt, kT9));
  EXPECT_FALSE(store->matchesFrame("http://t9.example/VideoBaccarat/index.html", kT9));
  EXPECT_TRUE(store->matchesVisibleFrame(kH5 + "/", kH5));
  EXPECT_FALSE(store->matchesVisibleFrame(kT9Test + "/", kT9Test));
}

// ---- Table events and records ----------------------------------------------------------------

TEST_F(BaccaratStoreTest, AFinalIsRecordedOnceAndADisagreeingOneBecomesAConflict) {
  connect();
  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin(), std::vector<std::string>{"banker"})));
  ASSERT_TRUE(send(tableEvent(8, "1001", 110, bankerWin(), std::vector<std::string>{"banker"})));
  ASSERT_EQ(store->records().size(), 1u);
  EXPECT_EQ(store->records()[0].observedAt, clock.nowMs());
  EXPECT_FALSE(store->historyHasConflicts());

  ASSERT_TRUE(send(tableEvent(8, "1001", 110, playerWin(), std::vector<std::string>{"player"})));
  EXPECT_TRUE(store->records().empty()) << "the record is withdrawn, never overwritten";
  EXPECT_TRUE(store->historyHasConflicts());
  EXPECT_TRUE(store->tables().at(8).needsReview);
  EXPECT_FALSE(store->tables().at(8).result);
  EXPECT_EQ(store->radarObservationEpoch(8), clock.nowMs() + 1);

  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin(), std::vector<std::string>{"banker"})));
  EXPECT_TRUE(store->records().empty()) << "a conflicting round never records again";
}

// A cancel (status 102) after a final withdraws the record and keeps the round as a conflict, so a
// later final of it records nothing and leaves the table needing review.
TEST_F(BaccaratStoreTest, ACancelledRoundWithdrawsItsRecord) {
  connect();
  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin())));
  ASSERT_EQ(store->records().size(), 1u);
  ASSERT_TRUE(send(tableEvent(8, "1001", 102)));
  EXPECT_TRUE(store->records().empty());
  EXPECT_TRUE(store->historyHasConflicts());
  ASSERT_TRUE(send(tableEvent(8, "1001", 110, bankerWin())));
  EXPECT_TRUE(store->records().empty());
  EXPECT_TRUE(store->tables().at(8).needsReview);
}

// Rounds "0" and "00" are refused at intake. Round 1001's cancel on table 8 becomes conflict key
// "8:1001" and is written together with table 9's record. The second store must load that file and
// then go on writing.
TEST_F(BaccaratStoreTest, ACancelledRoundZeroNeverReachesTheHistoryFile) {
  switchToProfile();
  connect();
  for (const std::string zero : {"0", "00"}) {
    EXPECT_FALSE(send(tableEvent(8, zero, 102))) << zero;
  }
  ASSERT_TRUE(send(tableEvent(8, "1001", 102)));
  ASSERT_TRUE(send(tableEvent(9, "1001", 107, bankerWin())));
  ASSERT_FALSE(store->historySaveFailed());

  // The file must read back: a key the reader refuses would lock this origin's history for good.
  makeStore({});
  switchToProfile();
  EXPECT_FALSE(store->historySaveFailed());
  ASSERT_EQ(store->records().size(), 1u);
  connect();
  ASSERT_TRUE(send(tableEvent(9, "1002", 107, playerWin())));
  EXPECT_FALSE(store->historySaveFailed());
  EXPECT_EQ(store->records().size(), 2u);
}

// Traced: readings come at 0, 5 and 10 s. The loop's last advance and one more reach 20 s, 10 s
// after the last reading, and the road is still returned; at 25 s, 15 s after it, the road is
// gone. Freshness runs from the latest reading, not the first.
TEST_F(BaccaratStoreTest, ARepeatedLegacyRoadIsFreshFromItsLatestReading) {
  connect();
  const std::vector<std::string> road{"banker", "player"};
  for (int reading = 0; reading < 3; ++reading) {
    ASSERT_TRUE(send(tableEvent(8, "1000", 101, std::nullopt, road))) << reading;
    clock.advanceMs(5'000);
  }
  clock.advanceMs(5'000);
  EXPECT_EQ(store->legacyRoad(8), road) << "20 s after the first reading, 10 s after the last";
  clock.advanceMs(5'000);
  EXPECT_FALSE(store->legacyRoad(8));
}

// A road of one banker token is followed by a final whose road does not match it. The final is not
// recorded, the table needs review, the legacy road is dropped and the radar epoch restarts. Table
// 9 had no earlier road, so its final records.
TEST_F(BaccaratStoreTest, ALegacyFinalAgainstItsRoadIsNotRecorded) {
  connect();
  ASSERT_TRUE(send(tableEvent(8, "1000", 101, std::nullopt, std::vector<std::string>{"banker"})));
  ASSERT_TRUE(store->legacyRoad(8));
  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin(), std::vector<std::string>{"banker", "player"})));
  EXPECT_TRUE(store->records().empty());
  EXPECT_TRUE(store->tables().at(8).needsReview);
  EXPECT_FALSE(store->legacyRoad(8));
  EXPECT_EQ(store->radarObservationEpoch(8), clock.nowMs() + 1);

  ASSERT_TRUE(send(tableEvent(9, "1001", 107, bankerWin())));
  EXPECT_EQ(store->records().size(), 1u) << "without a road no agreement is needed";
}

// An H5 reader posts from the root page with h5 set on both presence and heartbeat. Results are
// taken only for the shown table 7, though table 8 may still send a road. An H5 final with an
// empty road is taken but not recorded and marks the table for review. One whose road ends with
// banker, agreeing with the result, records the round and clears the review.
TEST_F(BaccaratStoreTest, H5ResultsComeOnlyFromTheShownTableAndMustEndItsRoad) {
  const std::string root = kH5 + "/";
  auto presence = message("presence");
  presence["h5"] = true;
  ASSERT_TRUE(send(presence, kH5, root));
  auto beat = heartbeat();
  beat["h5"] = true;
  ASSERT_TRUE(send(beat, kH5, root));
  const auto h5Event = [&](std::int64_t table, const std::optional<T9BaccaratResult>& result,
                           std::vector<std::string> road) {
    auto body = tableEvent(table, "1001", 107, result);
    body["h5"] = true;
    body["road"] = std::move(road);
    return body;
  };
  EXPECT_FALSE(send(h5Event(8, bankerWin(), {"banker"}), kH5, root)) << "table 8 is not the one shown";
  ASSERT_TRUE(send(h5Event(8, std::nullopt, {"banker"}), kH5, root));
  EXPECT_EQ(store->h5Road(8), std::vector<std::string>{"banker"});
  EXPECT_TRUE(store->sourceIsH5());

  ASSERT_TRUE(send(h5Event(7, bankerWin(), {}), kH5, root));
  EXPECT_TRUE(store->records().empty()) << "an H5 final needs its road";
  EXPECT_TRUE(store->tables().at(7).needsReview);
  ASSERT_TRUE(send(h5Event(7, bankerWin(), {"player", "banker"}), kH5, root));
  EXPECT_EQ(store->records().size(), 1u);
  EXPECT_FALSE(store->tables().at(7).needsReview);
}

// Tables are capped at 64. Table 7 (shown), table 100 (viewed) and 62 others fill the cap, each a
// millisecond apart. Table 999 then evicts 201, the oldest of the rest, even though 7 and 100 are
// older still; table 100 keeps its label.
TEST_F(BaccaratStoreTest, TheSixtyFifthTableEvictsTheOldestThatIsNeitherShownNorViewed) {
  connect();
  ASSERT_TRUE(send(tableEvent(7, "1", 101)));
  auto labelled = tableEvent(100, "1", 101);
  labelled["tableLabel"] = "百家樂 A1";
  ASSERT_TRUE(send(labelled));
  store->view(100);
  for (std::int64_t table = 1; table <= 62; ++table) {
    clock.advanceMs(1);
    ASSERT_TRUE(send(tableEvent(200 + table, "1", 101)));
  }
  ASSERT_EQ(store->tables().size(), 64u);
  clock.advanceMs(1);
  ASSERT_TRUE(send(tableEvent(999, "1", 101)));
  EXPECT_EQ(store->tables().size(), 64u);
  EXPECT_TRUE(store->tables().contains(7)) << "the game's table stays";
  EXPECT_TRUE(store->tables().contains(100)) << "the viewed table stays";
  EXPECT_FALSE(store->tables().contains(201)) << "the oldest other table goes";
  EXPECT_TRUE(store->tables().contains(999));
  EXPECT_EQ(store->tableTitle(100), "百家樂 A1");
}

// A DG round id with historyOnly set records the final without creating table state. The same flag
// on a T9 table event is refused in the intake rows.
TEST_F(BaccaratStoreTest, ADGHistoryOnlyFinalTakesTheLateRoute) {
  connect(kDG, kDGFrame, "DG");
  auto body = tableEvent(8, "202401010001R1", 107, bankerWin());
  body["provider"] = "DG";
  body["historyOnly"] = true;
  ASSERT_TRUE(send(body, kDG, kDGFrame));
  EXPECT_EQ(store->records().size(), 1u);
  EXPECT_TRUE(store->tables().empty()) << "a late final touches no table state";
}

// Traced: table 8 is first seen at t and heard again 14,999 ms later. That gap is below 15 s, so
// no epoch starts and the value stays 0. A further 15,000 ms of silence starts one at t + 29,999,
// the time of that event.
TEST_F(BaccaratStoreTest, ARadarEpochStartsAfterFifteenSecondsOfSilence) {
  connect();
  ASSERT_TRUE(send(tableEvent(8, "1", 101)));
  const std::int64_t first = clock.nowMs();
  clock.advanceMs(14'999);
  ASSERT_TRUE(send(heartbeat()));
  ASSERT_TRUE(send(tableEvent(8, "1", 101)));
  EXPECT_EQ(store->radarObservationEpoch(8), 0);
  clock.advanceMs(15'000);
  ASSERT_TRUE(send(heartbeat()));
  ASSERT_TRUE(send(tableEvent(8, "1", 101)));
  EXPECT_EQ(store->radarObservationEpoch(8), first + 29'999);
}

// Order follows first sighting, not table id. At t + 120,000, tables 12 and 5, first seen at t,
// are exactly 120,000 ms old and drop out; table 6, seen at t + 1, stays.
TEST_F(BaccaratStoreTest, VisibleTablesKeepFirstSeenOrderForTwoMinutes) {
  connect();
  ASSERT_TRUE(send(tableEvent(12, "1", 101)));
  ASSERT_TRUE(send(tableEvent(5, "1", 101)));
  clock.advanceMs(1);
  ASSERT_TRUE(send(tableEvent(6, "1", 101)));
  auto ids = [&] {
    std::vector<std::int64_t> result;
    for (const auto& table : store->visibleTables()) result.push_back(table.id);
    return result;
  };
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{12, 5, 6}));
  clock.advanceMs(119'999);
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{6})) << "12 and 5 are exactly 120,000 ms old";
  EXPECT_EQ(BaccaratStore::stages().size(), 13u);
  EXPECT_EQ(store->shoeCoverageText(), "此桌牌面尚未完整，連線後自動追蹤");
}

// Round 1001 is recorded, the shuffle of round 1002 comes 10 ms later, and then round 1003
// follows. Both finals stay as records, but only 1003 counts as observed, and the shuffle time is
// 10 ms before now.
TEST_F(BaccaratStoreTest, ObservedRoundsStartAfterTheLastShuffle) {
  connect();
  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin())));
  clock.advanceMs(10);
  ASSERT_TRUE(send(tableEvent(8, "1002", 104)));
  clock.advanceMs(10);
  ASSERT_TRUE(send(tableEvent(8, "1003", 107, playerWin())));
  ASSERT_EQ(store->records().size(), 2u);
  const auto observed = store->observedRounds(8);
  ASSERT_EQ(observed.size(), 1u);
  EXPECT_EQ(observed[0].roundID, "1003");
  EXPECT_EQ(store->observation(8).player, 1);
  EXPECT_EQ(store->observedShuffleAt(8), clock.nowMs() - 10);
}

// The observed rounds are read from each table's own list, not scanned from all records; whatever
// changes the records or the epochs, they must equal that scan.
TEST_F(BaccaratStoreTest, ObservedRoundsEqualAScanOfTheRecordsAfterEveryChange) {
  // One named change to the store, applied in turn; after each one, both tables are compared with
  // the scan.
  struct Step {
    const char* name;
    std::function<void()> apply;
  };
  int round = 1'000;
  // Alternates tables 8 and 9 with a new round id each time, 10 ms apart; the player wins when i
  // is a multiple of three.
  const auto finals = [&](int count) {
    for (int i = 0; i < count; ++i) {
      clock.advanceMs(10);
      ASSERT_TRUE(send(tableEvent(8 + i % 2, std::to_string(++round), 107, i % 3 == 0 ? playerWin() : bankerWin())));
    }
  };
  const std::vector<Step> steps{
      {"finals of two tables", [&] { finals(6); }},
      {"a shuffle of one table, then more finals",
       [&] {
         clock.advanceMs(10);
         ASSERT_TRUE(send(tableEvent(8, std::to_string(++round), 104)));
         finals(4);
       }},
      {"a cancelled round withdraws its record",
       [&] {
         clock.advanceMs(10);
         // Reuses the last round id without incrementing it. finals(4) sent that round to table 9
         // (its i = 3 goes to 8 + 1), so this cancel withdraws a recorded round.
         ASSERT_TRUE(send(tableEvent(9, std::to_string(round), 102)));
       }},
      {"a reader refresh, then more finals",
       [&] {
         clock.advanceMs(10);
         // Ends the reader as a refresh; the next connect takes the origin up again, and more
         // finals follow.
         store->prepareReaderRefresh();
         connect();
         finals(3);
       }},
      {"a reset", [&] { store->reset(); }},
  };
  connect();
  for (const auto& step : steps) {
    step.apply();
    for (const std::int64_t table : {8, 9}) {
      // The reference scan counts a table's records from the later of its last shuffle and the
      // strategy epoch.
      const std::int64_t since = std::max(store->observedShuffleAt(table), store->strategyObservationEpoch());
      std::vector<T9BaccaratRound> scanned;
      for (const auto& record : store->records()) {
        if (record.tableID == table && record.observedAt >= since) scanned.push_back(record);
      }
      const auto observed = store->observedRounds(table);
      EXPECT_EQ(std::vector<T9BaccaratRound>(observed.begin(), observed.end()), scanned)
          << step.name << ", table " << table;
    }
  }
}

// ---- Profile storage and history files -------------------------------------------------------

TEST_F(BaccaratStoreTest, ProfileKeysChooseStorageOrMemory) {
  EXPECT_TRUE(store->switchMember(std::nullopt, std::nullopt));
  EXPECT_FALSE(store->historyUsesStorage());
  EXPECT_FALSE(store->switchMember("0123456789ABCDEF01234567", std::nullopt));
  EXPECT_FALSE(store->switchMember("0123456789abcdef0123456", std::nullopt));
  EXPECT_FALSE(store->historyUsesStorage());
  switchToProfile();
  EXPECT_TRUE(store->historyUsesStorage());
}

// The file is created readable and writable by its owner only, and the lock file stays in the
// folder. A new store loads the record as soon as the profile opens and sets the strategy epoch to
// that moment, 1,000 ms after the write, so the loaded round does not count as observed.
TEST_F(BaccaratStoreTest, RecordsAreWrittenAndLoadedPerOrigin) {
  switchToProfile();
  connect();
  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin())));
  ASSERT_FALSE(store->historySaveFailed());
  const auto path = profileDirectory() / kHistoryName;
  ASSERT_TRUE(std::filesystem::exists(path));
  // Masking with perms::all drops the set-uid, set-gid and sticky bits, so only the nine
  // permission bits are compared.
  EXPECT_EQ((std::filesystem::status(path).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(std::filesystem::exists(profileDirectory() / ".t9-public-history.lock"));

  clock.advanceMs(1'000);
  makeStore({});
  switchToProfile();
  ASSERT_EQ(store->records().size(), 1u) << "loaded before any message arrives";
  EXPECT_EQ(store->records()[0].id(), "8:1001");
  EXPECT_EQ(store->strategyObservationEpoch(), clock.nowMs());
  EXPECT_TRUE(store->observedRounds(8).empty()) << "loaded rounds are not observations of this connection";
}

struct BadFileCase {
  const char* name;
  // Bytes planted as the T9 history file before the profile is opened.
  std::string bytes;

  friend void PrintTo(const BadFileCase& row, std::ostream* out) { *out << row.name; }
};

class BaccaratStoreBadFile : public BaccaratStoreTest, public testing::WithParamInterface<BadFileCase> {};

// A record of the given table and round id, seen at the given time, with a banker win unless told
// otherwise.
T9BaccaratRound round(std::int64_t table, std::string id, std::int64_t at, T9BaccaratResult result = bankerWin()) {
  return {table, std::move(id), std::move(result), at};
}

// An invalid file fails the load and leaves the records empty. Even an explicit retry keeps
// failing without touching the file's bytes.
TEST_P(BaccaratStoreBadFile, BlocksTheLoadAndIsNeverOverwritten) {
  const auto path = profileDirectory() / kHistoryName;
  writeFile(path, GetParam().bytes);
  switchToProfile();
  EXPECT_TRUE(store->historySaveFailed());
  EXPECT_TRUE(store->records().empty());
  ASSERT_TRUE(store->retryHistorySave());
  store->flushHistoryWrites();
  EXPECT_TRUE(store->historySaveFailed());
  EXPECT_EQ(readText(path), GetParam().bytes);
}

// Each case breaks one rule: empty or malformed JSON, schema 2, the test origin's file, a round of
// zeros, a time of 0 or more than 6,000 ms ahead of the clock, a result the model refuses, a
// conflict key with a leading zero or a second colon, a conflict that is also a record, and the
// same round twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaccaratStoreBadFile,
    testing::Values(
        BadFileCase{"empty", ""}, BadFileCase{"not JSON", "{"},
        BadFileCase{"schema 2", historyText(kT9, {}, {}, false, 2)},
        BadFileCase{"another origin", historyText(kT9Test, {})},
        BadFileCase{"T9 round of zeros", historyText(kT9, {round(8, "000", kStart)})},
        BadFileCase{"observed at 0", historyText(kT9, {round(8, "1", 0)})},
        BadFileCase{"observed 6,001 ms ahead", historyText(kT9, {round(8, "1", kStart + 6'001)})},
        BadFileCase{"illegal result",
                    historyText(kT9, {round(8, "1", kStart, {{"C2", "C3"}, {"C4", "C5"}, 5, 9, "player"})})},
        BadFileCase{"conflict with a leading zero", historyText(kT9, {}, {"08:1"})},
        BadFileCase{"conflict with two colons", historyText(kT9, {}, {"8:1:2"})},
        BadFileCase{"conflict equal to a record", historyText(kT9, {round(8, "1", kStart)}, {"8:1"})},
        BadFileCase{"duplicate records", historyText(kT9, {round(8, "1", kStart), round(8, "1", kStart)})}));

// ---- History load on the writer --------------------------------------------------------------

// What the store holds of its history, compared whole between two runs of the same messages.
struct HeldHistory {
  std::vector<T9BaccaratRound> records;
  bool conflicts = false;
  std::string file;
  bool connected = false;

  // The defaulted == compares all four fields, so the two runs must agree on records, conflicts,
  // file bytes and connection alike.
  bool operator==(const HeldHistory&) const = default;
  friend void PrintTo(const HeldHistory& held, std::ostream* out) {
    *out << held.records.size() << " records, conflicts " << held.conflicts << ", file " << held.file;
  }
};

// Traced for both orders, starting from a file that holds 1001 and 1002 with banker wins. 1001's
// banker final agrees and keeps the file's time. 1002's player final disagrees, so that round
// becomes a conflict and loses its record. 1003 is new, and two records remain.
TEST_F(BaccaratStoreTest, MessagesThatArriveDuringTheHistoryLoadAreTakenAfterItAsIfItHadBeenSynchronous) {
  const auto path = profileDirectory() / kHistoryName;
  const std::string file = historyText(kT9, {round(7, "1001", kStart - 2'000), round(7, "1002", kStart - 1'000)});
  // Finals of a round the file holds with the same result, of one it holds with another result,
  // and of a new round, in the reader's order.
  const std::vector<json::Value> messages{message("presence"), heartbeat(), tableEvent(7, "1001", 107, bankerWin()),
                                          tableEvent(7, "1002", 107, playerWin()),
                                          tableEvent(7, "1003", 107, bankerWin())};
  const auto run = [&](bool loadFirst) {
    // Each run starts from the same planted file and a fresh store.
    std::filesystem::remove_all(temp.path() / "data");
    writeFile(path, file);
    makeStore({});
    EXPECT_TRUE(store->switchMember(kProfile, std::nullopt));
    if (loadFirst) {
      store->flushHistoryWrites();
    } else {
      // switchMember returns before the file is read, so the messages below arrive during the
      // load.
      EXPECT_TRUE(store->historyLoading());
    }
    for (const auto& body : messages) {
      EXPECT_TRUE(store->receive(body, kT9, kT9Frame, kNonce, kReaderFrame));
    }
    if (!loadFirst) {
      EXPECT_TRUE(store->records().empty()) << "nothing is taken before the history is there";
      EXPECT_FALSE(store->connected());
      EXPECT_EQ(readText(path), file) << "nothing is written before the history is read";
      EXPECT_TRUE(test::pumpUntil(scheduler, [&] { return !store->historyLoading(); }));
    }
    store->flushHistoryWrites();
    return HeldHistory{store->records(), store->historyHasConflicts(), readText(path), store->connected()};
  };
  const HeldHistory synchronous = run(true);
  ASSERT_EQ(synchronous.records.size(), 2u);
  EXPECT_EQ(synchronous.records[0].observedAt, kStart - 2'000) << "the file's round, once";
  EXPECT_EQ(synchronous.records[1].id(), "7:1003");
  EXPECT_TRUE(synchronous.conflicts);
  EXPECT_EQ(run(false), synchronous);
}

// The DG file holds round 8 with the player winning, while the table event says banker. The event
// waits until the DG file is loaded, then meets the file's round and becomes a conflict.
TEST_F(BaccaratStoreTest, TheFirstTableEventOfAnotherOriginWaitsForThatOriginsHistory) {
  const std::string dgRound = "202401010001R1";
  writeFile(profileDirectory() / "dg-public-production-v1.json",
            historyText(kDG, {round(8, dgRound, kStart - 1'000, playerWin())}));
  switchToProfile();
  auto body = tableEvent(8, dgRound, 107, bankerWin());
  body["provider"] = "DG";
  ASSERT_TRUE(store->receive(body, kDG, kDGFrame, kNonce, kReaderFrame));
  EXPECT_TRUE(store->historyLoading());
  EXPECT_TRUE(store->records().empty());
  store->flushHistoryWrites();
  EXPECT_FALSE(store->historyLoading());
  EXPECT_TRUE(store->records().empty()) << "the file's round and the event's disagree";
  EXPECT_TRUE(store->historyHasConflicts());
  ASSERT_NE(store->table(8), nullptr);
  EXPECT_TRUE(store->table(8)->needsReview);
}

// The final of 7:1002 waits for profile one's load. Switching to another profile must still write
// it into profile one's file. Meanwhile the second profile loads its own round, loses the first
// profile's reader, and leaves its own file unchanged.
TEST_F(BaccaratStoreTest, AProfileSwitchDuringTheLoadWritesTheResultsThatWaitedForItIntoThatProfile) {
  const std::string other = "fedcba9876543210fedcba98";
  const auto otherPath = temp.path() / "data" / "members" / other / kHistoryName;
  writeFile(profileDirectory() / kHistoryName, historyText(kT9, {round(7, "1001", kStart - 1'000)}));
  const std::string otherFile = historyText(kT9, {round(8, "2001", kStart - 1'000)});
  writeFile(otherPath, otherFile);
  ASSERT_TRUE(store->switchMember(kProfile, std::nullopt));
  for (const auto& body : {message("presence"), heartbeat(), tableEvent(7, "1002", 107, bankerWin())}) {
    ASSERT_TRUE(store->receive(body, kT9, kT9Frame, kNonce, kReaderFrame));
  }
  ASSERT_TRUE(store->historyLoading());

  ASSERT_TRUE(store->switchMember(other, std::nullopt));
  EXPECT_TRUE(test::pumpUntil(scheduler, [&] { return !store->historyLoading(); }));
  store->flushHistoryWrites();
  ASSERT_EQ(store->records().size(), 1u);
  EXPECT_EQ(store->records()[0].id(), "8:2001");
  EXPECT_FALSE(store->isPresent()) << "the reader was the first profile's";
  EXPECT_EQ(readText(otherPath), otherFile);

  switchToProfile();
  ASSERT_EQ(store->records().size(), 2u);
  EXPECT_EQ(store->records()[1].id(), "7:1002");
}

// Destroying the store while the load is pending still writes the waiting final. runPosted then
// runs the load's posted end with no store left. The next store finds both rounds.
TEST_F(BaccaratStoreTest, TheStoresEndDuringTheLoadWritesTheResultsThatWaitedForIt) {
  writeFile(profileDirectory() / kHistoryName, historyText(kT9, {round(7, "1001", kStart - 1'000)}));
  ASSERT_TRUE(store->switchMember(kProfile, std::nullopt));
  for (const auto& body : {message("presence"), heartbeat(), tableEvent(7, "1002", 107, bankerWin())}) {
    ASSERT_TRUE(store->receive(body, kT9, kT9Frame, kNonce, kReaderFrame));
  }
  ASSERT_TRUE(store->historyLoading());
  store.reset();
  scheduler.runPosted();
  makeStore({});
  switchToProfile();
  ASSERT_EQ(store->records().size(), 2u);
  EXPECT_EQ(store->records()[1].id(), "7:1002");
}

// The end meets kept messages whose switch to another reader needs a round written first, on a
// disk whose every fsync outlasts the end's bound: the end answers by its deadline without taking
// them, and nothing of them is lost, whether a later end or the main loop takes them.
TEST_F(BaccaratStoreTest, AnEndThatCannotWriteInTimeLeavesTheKeptSwitchForLaterAndLosesNothing) {
  // Both ways of taking the kept calls run in turn, each from a fresh folder.
  const std::vector<std::pair<std::string, std::function<void()>>> takers{
      {"a later end",
       [&] { EXPECT_TRUE(store->finishHistoryWrites(std::chrono::steady_clock::now() + std::chrono::seconds(30))); }},
      {"the main loop", [&] { EXPECT_TRUE(test::pumpUntil(scheduler, [&] { return !store->historyLoading(); })); }},
  };
  for (const auto& [name, take] : takers) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(temp.path() / "data");
    writeFile(profileDirectory() / kHistoryName, historyText(kT9, {round(7, "1001", kStart - 1'000)}));
    makeStore({}, calls);
    // Every fsync now takes 200 ms, far beyond the 20 ms bound below.
    calls.fsyncDelayMs = 200;
    ASSERT_TRUE(store->switchMember(kProfile, std::nullopt));
    for (const auto& body : {message("presence"), heartbeat(), tableEvent(7, "1002", 107, bankerWin())}) {
      ASSERT_TRUE(store->receive(body, kT9, kT9Frame, kNonce, kReaderFrame));
    }
    // A reader of another origin, once the first has been silent long enough to give way to it.
    clock.advanceMs(6'000);
    // The DG presence asks for a switch of origin, and that switch first needs the kept T9 round
    // written.
    ASSERT_TRUE(store->receive(message("presence", "DG"), kDG, kDGFrame, kNonce, kReaderFrame));
    ASSERT_TRUE(store->historyLoading());

    // finishHistoryWrites returns false when the deadline passes before the kept calls are done.
    EXPECT_FALSE(store->finishHistoryWrites(std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    EXPECT_EQ(store->platform(), JixBaccaratPlatform::t9)
        << "the switch waits for the round's write, which the bound does not leave time for";
    EXPECT_TRUE(store->historyLoading()) << "what arrives now waits behind the kept calls";

    take();
    store->flushHistoryWrites();
    EXPECT_EQ(store->platform(), JixBaccaratPlatform::dg);
    // Faults are turned off before the reload, which uses real calls.
    calls.fsyncDelayMs = 0;
    makeStore({});
    switchToProfile();
    ASSERT_EQ(store->records().size(), 2u);
    EXPECT_EQ(store->records()[1].id(), "7:1002");
  }
}

TEST_F(BaccaratStoreTest, ALoadThatComesBackAfterTheStoreIsGoneDoesNothing) {
  writeFile(profileDirectory() / kHistoryName, historyText(kT9, {round(7, "1001", kStart - 1'000)}));
  ASSERT_TRUE(store->switchMember(kProfile, std::nullopt));
  store.reset();
  // The load's end was posted for a store that no longer exists; at least one posted task must
  // run, and the test only needs it to finish.
  EXPECT_GE(scheduler.runPosted(), 1u);
}

// Our 8:5000 is written as banker, and then the planted file replaces the whole history. The next
// write must therefore read that file and merge with it rather than write memory over it, keeping
// the newest 4,096 rounds by observation time.
TEST_F(BaccaratStoreTest, AWriteMergesAnotherWritersFileAndKeepsTheNewest4096) {
  switchToProfile();
  connect();
  // Another process wrote 4,090 rounds and a round of ours with another result.
  std::vector<T9BaccaratRound> theirs;
  for (int i = 0; i < 4'090; ++i) {
    theirs.push_back(round(3, std::to_string(1 + i), kStart - 100'000 + i));
  }
  theirs.push_back(round(8, "5000", kStart - 1, playerWin()));
  ASSERT_TRUE(send(tableEvent(8, "5000", 107, bankerWin())));
  writeFile(profileDirectory() / kHistoryName, historyText(kT9, theirs));

  for (int i = 0; i < 10; ++i) {
    clock.advanceMs(10);
    ASSERT_TRUE(send(tableEvent(9, std::to_string(100 + i), 107, bankerWin())));
  }
  ASSERT_FALSE(store->historySaveFailed());
  // 4,090 + 10 of ours = 4,100; the disputed round has no record; the 4 oldest go.
  ASSERT_EQ(store->records().size(), 4'096u);
  EXPECT_EQ(store->records().front().id(), "3:5");
  EXPECT_EQ(store->records().back().id(), "9:109");
  EXPECT_TRUE(store->historyHasConflicts());

  const auto disk = T9BaccaratHistory::fromJson(json::Value::parse(readText(profileDirectory() / kHistoryName)));
  EXPECT_EQ(disk.records, store->records());
  EXPECT_EQ(disk.conflicts, std::vector<std::string>{"8:5000"});
  EXPECT_TRUE(disk.needsReview);
}

TEST_F(BaccaratStoreTest, AFullConflictListDropsItsOldestEntriesSoWritingNeverStops) {
  // 8,192 cancelled rounds, kept in the order they were recorded (which is not their text order).
  std::vector<std::string> recorded;
  for (int round = 1; round <= 8'192; ++round) {
    recorded.push_back("3:" + std::to_string(round));
  }
  // The file is marked for review and still loads at the full count, so a list at its cap is not a
  // storage failure.
  writeFile(profileDirectory() / kHistoryName, historyText(kT9, {}, recorded, true));
  switchToProfile();
  ASSERT_FALSE(store->historySaveFailed());
  connect();

  // This cancel adds 8:9001. The oldest key, 3:1, must make room so the write still succeeds,
  // while the final after it is written as the one record.
  ASSERT_TRUE(send(tableEvent(8, "9001", 102)));
  ASSERT_TRUE(send(tableEvent(8, "9002", 107, bankerWin())));
  EXPECT_FALSE(store->historySaveFailed());
  const auto disk = T9BaccaratHistory::fromJson(json::Value::parse(readText(profileDirectory() / kHistoryName)));
  std::vector<std::string> expected(recorded.begin() + 1, recorded.end());
  expected.push_back("8:9001");
  EXPECT_EQ(disk.conflicts, expected) << "the oldest entry goes, the newest comes last";
  EXPECT_EQ(disk.records.size(), 1u);
}

// Another process writes the file after the connect, holding round 1001 seen 500 ms before kStart.
// Our final of that round agrees, so the merge keeps the earlier time and raises no conflict.
TEST_F(BaccaratStoreTest, EqualRoundsFromTwoWritersKeepTheEarlierObservation) {
  switchToProfile();
  connect();
  writeFile(profileDirectory() / kHistoryName, historyText(kT9, {round(8, "1001", kStart - 500)}));
  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin())));
  ASSERT_EQ(store->records().size(), 1u);
  EXPECT_EQ(store->records()[0].observedAt, kStart - 500);
  EXPECT_FALSE(store->historyHasConflicts());
}

// With the file removed, the next write has nothing to merge and writes both records from memory.
TEST_F(BaccaratStoreTest, AHistoryDeletedWhileRunningIsWrittenAgainFromMemory) {
  switchToProfile();
  connect();
  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin())));
  std::filesystem::remove(profileDirectory() / kHistoryName);
  ASSERT_TRUE(send(tableEvent(8, "1002", 107, playerWin())));
  EXPECT_FALSE(store->historySaveFailed());
  const auto disk = T9BaccaratHistory::fromJson(json::Value::parse(readText(profileDirectory() / kHistoryName)));
  EXPECT_EQ(disk.records.size(), 2u);
}

// With the lock held elsewhere, the write fails without waiting and leaves no file, while the
// record stays in memory. After the lock is released, a retry succeeds.
TEST_F(BaccaratStoreTest, ASecondHolderOfTheLockFailsEveryWriteAtOnce) {
  switchToProfile();
  connect();
  auto lock = holdHistoryLock();
  ASSERT_TRUE(lock.held());

  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin())));
  EXPECT_TRUE(store->historySaveFailed());
  EXPECT_EQ(store->records().size(), 1u) << "the record stays in memory";
  EXPECT_FALSE(std::filesystem::exists(profileDirectory() / kHistoryName));

  lock.release();
  EXPECT_TRUE(store->retryHistorySave());
  store->flushHistoryWrites();
  EXPECT_FALSE(store->historySaveFailed());
  EXPECT_TRUE(std::filesystem::exists(profileDirectory() / kHistoryName));
}

// receive is called without a flush. The write's failure reaches the store only when the main loop
// runs the end the writer posts.
TEST_F(BaccaratStoreTest, AWriteEndsOnTheWriterAndItsFailureComesBackThroughTheMainLoop) {
  switchToProfile();
  connect();
  auto lock = holdHistoryLock();
  ASSERT_TRUE(lock.held());

  ASSERT_TRUE(store->receive(tableEvent(8, "1001", 107, bankerWin()), kT9, kT9Frame, kNonce, kReaderFrame));
  EXPECT_FALSE(store->historySaveFailed()) << "nothing is known before the main loop takes the write's end";
  EXPECT_TRUE(test::pumpUntil(scheduler, [&] { return store->historySaveFailed(); }));
  EXPECT_EQ(store->records().size(), 1u);
}

// Neither switching to no profile nor destroying the store may drop a write still in hand: each
// returns only once the round is in the file.
TEST_F(BaccaratStoreTest, AProfileSwitchAndAQuitFinishTheWriteInHand) {
  const auto path = profileDirectory() / kHistoryName;
  const auto written = [&] { return T9BaccaratHistory::fromJson(json::Value::parse(readText(path))).records.size(); };
  switchToProfile();
  connect();
  ASSERT_TRUE(store->receive(tableEvent(8, "1001", 107, bankerWin()), kT9, kT9Frame, kNonce, kReaderFrame));
  ASSERT_TRUE(store->switchMember(std::nullopt, std::nullopt));
  EXPECT_EQ(written(), 1u);

  switchToProfile();
  connect();
  clock.advanceMs(10);
  ASSERT_TRUE(store->receive(tableEvent(8, "1002", 107, playerWin()), kT9, kT9Frame, kNonce, kReaderFrame));
  store.reset();
  EXPECT_EQ(written(), 2u);
}

// A write that merged another writer's rounds while memory moved on cannot hand them to memory;
// the next write must read the file again rather than write over them from memory.
TEST_F(BaccaratStoreTest, RoundsMergedWhileRecordsChangedAreKeptByTheNextWrite) {
  const auto path = profileDirectory() / kHistoryName;
  switchToProfile();
  connect();
  writeFile(path, historyText(kT9, {round(3, "1", kStart - 100)}));
  ASSERT_TRUE(store->receive(tableEvent(8, "1001", 107, bankerWin()), kT9, kT9Frame, kNonce, kReaderFrame));
  // The first write ends on the writer; the main loop has not taken its end when the next round comes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls in real time, 2 ms apart for up to 10 s, until the file holds round 1001. The first
  // write has then merged round 3:1 into the file.
  while (readText(path).find("\"1001\"") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  clock.advanceMs(10);
  ASSERT_TRUE(store->receive(tableEvent(8, "1002", 107, playerWin()), kT9, kT9Frame, kNonce, kReaderFrame));
  store->flushHistoryWrites();

  const auto disk = T9BaccaratHistory::fromJson(json::Value::parse(readText(path)));
  std::vector<std::string> keys;
  for (const auto& record : disk.records) keys.push_back(record.id());
  EXPECT_EQ(keys, (std::vector<std::string>{"3:1", "8:1001", "8:1002"}));
  EXPECT_EQ(store->records(), disk.records) << "memory takes the merge once it is current";
}

// Temporary files named after the history file or an audit file, and older than an hour, are
// removed when the profile opens. A recent one of the guide file may belong to a write still
// running, so it stays. A name of another pattern is left alone even when old.
TEST_F(BaccaratStoreTest, OpeningAProfileSweepsTemporaryFilesThatKilledWritesLeftBehind) {
  std::filesystem::create_directories(profileDirectory());
  const auto stale = profileDirectory() / ("." + kHistoryName + ".tmp-00112233aabbccdd");
  const auto staleAudit = profileDirectory() / ".t9-shoe-v1-7-1001.json.tmp-0a1b2c3d4e5f6071";
  const auto fresh = profileDirectory() / ".guide-t9-public-production-v1.json.tmp-ffeeddccbbaa9988";
  const auto unrelated = profileDirectory() / "notes.tmp-00112233aabbccdd";
  for (const auto& path : {stale, staleAudit, fresh, unrelated}) {
    writeFile(path, "half a file");
  }
  // Two were left by a process that ended an hour ago; the other is this process's own.
  const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(stale, hourAgo);
  std::filesystem::last_write_time(staleAudit, hourAgo);
  std::filesystem::last_write_time(unrelated, hourAgo);

  switchToProfile();
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_FALSE(std::filesystem::exists(staleAudit));
  EXPECT_TRUE(std::filesystem::exists(fresh)) << "a write of this process may still own it";
  EXPECT_TRUE(std::filesystem::exists(unrelated)) << "not a temporary file of ours";
  EXPECT_FALSE(store->historySaveFailed());
}

// The storage-failure paths, with the failure injected at one step of the write.
struct WriteFaultCase {
  const char* name;
  test::FaultyCalls::Fault fault;

  friend void PrintTo(const WriteFaultCase& row, std::ostream* out) { *out << row.name; }
};

// Runs each test below once per injected step: creating the temporary file, writing it, syncing
// it, and renaming it into place.
class BaccaratStoreWriteFault : public BaccaratStoreTest, public testing::WithParamInterface<WriteFaultCase> {
 protected:
  // Only the files of the profile folder itself are touched, and nothing half-written stays.
  void expectNoTemporaryFiles() const {
    for (const auto& entry : std::filesystem::directory_iterator(profileDirectory())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
  }
};

// A write that fails at the injected step keeps the old file and the record in memory, and removes
// its temporary file. The retry is flagged as running, and the failure still shows until the
// writer's end is taken. After that, the file holds exactly the records in memory.
TEST_P(BaccaratStoreWriteFault, AFailedHistoryWriteKeepsTheFileAndTheRecordsAndIsRetried) {
  makeStore({}, calls);
  switchToProfile();
  connect();
  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin())));
  ASSERT_FALSE(store->historySaveFailed());
  const std::string before = readText(profileDirectory() / kHistoryName);

  calls.fault = GetParam().fault;
  ASSERT_TRUE(send(tableEvent(8, "1002", 107, playerWin())));
  EXPECT_TRUE(store->historySaveFailed());
  EXPECT_EQ(store->records().size(), 2u) << "the record stays in memory";
  EXPECT_EQ(readText(profileDirectory() / kHistoryName), before);
  expectNoTemporaryFiles();

  calls.fault = test::FaultyCalls::Fault::none;
  EXPECT_TRUE(store->retryHistorySave());
  EXPECT_TRUE(store->historyRetrying()) << "the retry's write runs on the writer";
  EXPECT_TRUE(store->historySaveFailed()) << "until its end is taken";
  store->flushHistoryWrites();
  EXPECT_FALSE(store->historyRetrying());
  EXPECT_FALSE(store->historySaveFailed());
  EXPECT_EQ(T9BaccaratHistory::fromJson(json::Value::parse(readText(profileDirectory() / kHistoryName))).records,
            store->records());
}

// A shoe message carrying one dealt row writes an audit file. A fault at the same step blocks the
// shoe with "storage" and pauses the recommendation.
TEST_P(BaccaratStoreWriteFault, AFailedShoeAuditWriteIsAStorageFailure) {
  makeStore({}, calls);
  switchToProfile();
  connect();
  auto body = message("shoe");
  body["tableId"] = 7;
  body["activeTableId"] = 7;
  body["roundId"] = "1001";
  body["gameStatus"] = 107;
  const auto row = fixtures::dealtRows(1).front();
  const T9ShoeProjection projection{"gen-00001", std::string("1001"), "reading", std::nullopt,
                                    false,       {row.result.winner}, row,       std::nullopt};
  body["shoe"] = toValue(projection.toJson());
  calls.fault = GetParam().fault;
  ASSERT_TRUE(send(body));
  EXPECT_EQ(store->shoe()->blocked, "storage");
  EXPECT_EQ(store->shoe()->coverageText(), "核對紀錄儲存失敗，暫停推薦");
  expectNoTemporaryFiles();
}

// Names the instances by step, so a failure reads as the step that failed.
INSTANTIATE_TEST_SUITE_P(Steps, BaccaratStoreWriteFault,
                         testing::Values(WriteFaultCase{"createTemporary", test::FaultyCalls::Fault::createTemporary},
                                         WriteFaultCase{"write", test::FaultyCalls::Fault::write},
                                         WriteFaultCase{"fileFsync", test::FaultyCalls::Fault::fileFsync},
                                         WriteFaultCase{"rename", test::FaultyCalls::Fault::rename}),
                         [](const auto& info) { return std::string(info.param.name); });

// The store is rebuilt with reading failing, so it cannot load. A retry whose read comes back
// short must still refuse, and the file is never written over.
TEST_F(BaccaratStoreTest, AnUnreadableHistoryBlocksTheLoadAndIsNeverOverwritten) {
  switchToProfile();
  connect();
  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin())));
  const std::string before = readText(profileDirectory() / kHistoryName);

  calls.fault = test::FaultyCalls::Fault::openForRead;
  makeStore({}, calls);
  switchToProfile();
  EXPECT_TRUE(store->historySaveFailed());
  EXPECT_TRUE(store->records().empty());
  calls.fault = test::FaultyCalls::Fault::readShrinks;
  ASSERT_TRUE(store->retryHistorySave());
  store->flushHistoryWrites();
  EXPECT_TRUE(store->historySaveFailed()) << "a file that cannot be read is never written over";
  EXPECT_EQ(readText(profileDirectory() / kHistoryName), before);
}

// With the history lock held, the T9 record cannot be saved. A DG reader that could otherwise take
// over after six seconds is therefore refused, the record and platform stay, and a profile switch
// is refused too.
TEST_F(BaccaratStoreTest, AnOriginChangeRefusesTheMessageWhenTheDirtyHistoryCannotBeSaved) {
  switchToProfile();
  connect();
  auto lock = holdHistoryLock();
  ASSERT_TRUE(lock.held());
  ASSERT_TRUE(send(tableEvent(8, "1001", 107, bankerWin())));
  ASSERT_TRUE(store->historySaveFailed());

  clock.advanceMs(6'000);
  auto other = message("presence", "DG");
  other["frameID"] = "reader-2";
  EXPECT_FALSE(send(other, kDG, kDGFrame));
  EXPECT_EQ(store->records().size(), 1u);
  EXPECT_EQ(store->platform(), JixBaccaratPlatform::t9);
  EXPECT_FALSE(store->switchMember(std::nullopt, std::nullopt)) << "nor may the profile change";
}

// ---- Followed shoe and odds ------------------------------------------------------------------

class BaccaratStoreShoe : public BaccaratStoreTest {
 protected:
  // Four dealt rows, sent in order as rounds 1001 to 1004 by followCompleteShoe.
  BaccaratStoreShoe() : rows(fixtures::dealtRows(4)) {}

  // A shoe message for the shown table 7. Its road holds the first `known` winners, plus one
  // reconciled row when given.
  json::Value shoeEvent(const std::string& generation, std::size_t known, const std::string& round, int status,
                        std::optional<T9ShoeRow> record = std::nullopt) const {
    auto body = message("shoe");
    body["tableId"] = 7;
    body["activeTableId"] = 7;
    body["roundId"] = round;
    body["gameStatus"] = status;
    std::vector<std::string> road;
    for (std::size_t i = 0; i < known; ++i) road.push_back(rows[i].result.winner);
    T9ShoeProjection projection{generation, std::string("1001"), "reading", std::nullopt, false, road,
                                record,     std::nullopt};
    body["shoe"] = toValue(projection.toJson());
    return body;
  }

  // Feeds the four rows and opens round 1005 for bets.
  void followCompleteShoe(const std::string& generation) {
    // Each row comes 10 ms after the last, preceded by a heartbeat. Round 1005 with status 101 is
    // what the forecast is asked for.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      clock.advanceMs(10);
      ASSERT_TRUE(send(heartbeat()));
      ASSERT_TRUE(send(shoeEvent(generation, i + 1, std::to_string(1001 + i), 107, rows[i])));
    }
    clock.advanceMs(10);
    ASSERT_TRUE(send(shoeEvent(generation, rows.size(), "1005", 101)));
  }

  std::vector<T9ShoeRow> rows;
};

// The forecast is computed on a worker and arrives only when the scheduler is pumped, tied to the
// shoe's input hash. It shows only for table 7 while that table is the one followed and is not
// shuffling.
TEST_F(BaccaratStoreShoe, ACompleteShoeLocksAForecastComputedOffTheMainThread) {
  connect();
  followCompleteShoe("gen-00001");
  ASSERT_TRUE(store->shoe()->complete());
  EXPECT_EQ(store->records().size(), 4u) << "reconciled rows are public rounds";
  EXPECT_TRUE(store->shoe()->forecasts.empty()) << "nothing is locked on the main thread";
  ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return !store->shoe()->forecasts.empty(); }));
  EXPECT_EQ(store->shoe()->forecasts[0].roundID, "1005");
  EXPECT_EQ(store->shoe()->forecasts[0].inputHash, store->shoe()->inputHash());

  ASSERT_TRUE(send(tableEvent(7, "1005", 101)));
  ASSERT_TRUE(send(tableEvent(8, "1005", 101)));
  EXPECT_TRUE(store->modelForecast(7));
  EXPECT_TRUE(store->currentShoeForecast());
  EXPECT_TRUE(store->analysisForecastIsOpen());
  store->view(8);
  EXPECT_FALSE(store->currentShoeForecast()) << "the guide acts only on the shown table";
  store->followGame();
  ASSERT_TRUE(send(tableEvent(7, "1005", 104)));
  EXPECT_FALSE(store->modelForecast(7)) << "not while shuffling";
}

// Generation 2 replaces the shoe before generation 1's forecast comes back. Once the pump lets
// that answer in, the new shoe's empty forecasts show it was thrown away.
TEST_F(BaccaratStoreShoe, OddsOfAReplacedShoeAreDropped) {
  connect();
  followCompleteShoe("gen-00001");
  // The reader moves to a new shoe before the answer comes back.
  ASSERT_TRUE(send(shoeEvent("gen-00002", 0, "1006", 100)));
  test::pumpFor(scheduler, std::chrono::milliseconds(300));
  ASSERT_TRUE(store->shoe());
  EXPECT_EQ(store->shoe()->generation, "gen-00002");
  EXPECT_TRUE(store->shoe()->forecasts.empty());
}

// Same complete shoe as above; only the time that passes before the answer is applied differs.
TEST_F(BaccaratStoreShoe, OddsArrivingAfterTheLockWindowAreDropped) {
  connect();
  followCompleteShoe("gen-00001");
  // The main thread is busy for six seconds; the answer is stale when it is applied.
  clock.advanceMs(6'000);
  ASSERT_TRUE(send(heartbeat()));
  test::pumpFor(scheduler, std::chrono::milliseconds(300));
  EXPECT_TRUE(store->shoe()->forecasts.empty());
}

// The public record holds the other winner for round 1001. The shoe row that disagrees blocks the
// ledger with "record-conflict", and the public record is kept.
TEST_F(BaccaratStoreShoe, ARowAgainstThePublicRecordBlocksTheLedger) {
  connect();
  auto other = rows[0];
  other.result = rows[0].result.winner == "banker" ? playerWin() : bankerWin();
  ASSERT_TRUE(send(tableEvent(7, "1001", 107, other.result)));
  ASSERT_TRUE(send(shoeEvent("gen-00001", 1, "1001", 107, rows[0])));
  EXPECT_EQ(store->shoe()->blocked, "record-conflict");
  ASSERT_EQ(store->records().size(), 1u);
  EXPECT_EQ(store->records()[0].result, other.result);
}

// With three winners known and only the third row, the ledger is incomplete but not blocked, and
// no audit file exists yet. The two missing rows complete it, and then the file is written.
TEST_F(BaccaratStoreShoe, AShoeJoinedMidWayIsAuditedOnceItsFirstRowArrivesAndIsNeverAStorageFailure) {
  switchToProfile();
  connect();
  const auto file = profileDirectory() / "t9-shoe-v1-7-1001.json";
  // Joined at the third round: the anchor is known, rows 0 and 1 are not.
  ASSERT_TRUE(send(shoeEvent("gen-00001", 3, "1003", 107, rows[2])));
  EXPECT_FALSE(store->shoe()->blocked) << "nothing is wrong with the disk";
  EXPECT_EQ(store->shoe()->coverageText(), "正在補齊本靴 1 / 3 局");
  EXPECT_FALSE(std::filesystem::exists(file));

  clock.advanceMs(10);
  ASSERT_TRUE(send(heartbeat()));
  ASSERT_TRUE(send(shoeEvent("gen-00001", 3, "1003", 107, rows[0])));
  ASSERT_TRUE(send(shoeEvent("gen-00001", 3, "1003", 107, rows[1])));
  EXPECT_FALSE(store->shoe()->blocked);
  EXPECT_TRUE(store->shoe()->complete());
  ASSERT_TRUE(std::filesystem::exists(file)) << "written once the ledger is auditable";
}

// The rows here come with status 110. Although the shuffle message is stamped before the last
// update, the finished ledger takes the last update's time, both in memory and in the audit file.
TEST_F(BaccaratStoreShoe, AShuffleStampedBeforeTheLastUpdateStillClosesTheShoe) {
  switchToProfile();
  connect();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    clock.advanceMs(10);
    ASSERT_TRUE(send(heartbeat()));
    ASSERT_TRUE(send(shoeEvent("gen-00001", i + 1, std::to_string(1001 + i), 110, rows[i])));
  }
  const std::int64_t lastUpdate = store->shoe()->updatedAt;
  // The page's clock steps back two seconds at the shuffle.
  auto shuffle = message("shoe");
  shuffle["checkedAt"] = clock.nowMs() - 2'000;
  shuffle["tableId"] = 7;
  shuffle["activeTableId"] = 7;
  shuffle["roundId"] = "1004";
  shuffle["gameStatus"] = 104;
  const T9ShoeProjection next{"gen-00002", std::nullopt, "reading", std::nullopt, true, {}, std::nullopt, std::nullopt};
  shuffle["shoe"] = toValue(next.toJson());
  ASSERT_TRUE(send(shuffle));

  ASSERT_TRUE(store->completedShoe()) << "a clock step is no storage failure";
  EXPECT_EQ(store->completedShoe()->finishedAt, lastUpdate);
  EXPECT_FALSE(store->completedShoe()->blocked);
  const auto stored = T9ShoeAuditStorage::Document::fromJson(
      json::Value::parse(readText(profileDirectory() / "t9-shoe-v1-7-1001.json")));
  EXPECT_EQ(stored.ledger.finishedAt, lastUpdate);
  EXPECT_EQ(store->shoe()->generation, "gen-00002");
}

// Another process holds the audit lock. The forecast is locked but stays hidden while it cannot be
// written. After the lock is released, the next shoe message writes the file with the same
// forecasts, and the forecast shows.
TEST_F(BaccaratStoreShoe, ABusyAuditLockIsRetriedWithTheNextMessageAndHidesTheForecastMeanwhile) {
  switchToProfile();
  connect();
  const auto directory = platform::openRootDirectory(profileDirectory().string(), platform::CreateMissing::no);
  ASSERT_TRUE(directory.ok());
  auto lock = platform::FileLock::tryAcquire(directory.directory, T9ShoeAuditStorage::kLockFileName);
  ASSERT_TRUE(lock.held());

  followCompleteShoe("gen-00001");
  ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return !store->shoe()->forecasts.empty(); }));
  ASSERT_TRUE(send(tableEvent(7, "1005", 101)));
  EXPECT_FALSE(store->shoe()->blocked) << "another writer for a moment blocks nothing";
  EXPECT_TRUE(store->shoe()->complete());
  EXPECT_FALSE(store->modelForecast(7)) << "not shown before the audit file holds it";
  EXPECT_FALSE(store->currentShoeForecast());
  const auto file = profileDirectory() / "t9-shoe-v1-7-1001.json";
  EXPECT_FALSE(std::filesystem::exists(file));

  lock.release();
  clock.advanceMs(10);
  ASSERT_TRUE(send(heartbeat()));
  ASSERT_TRUE(send(shoeEvent("gen-00001", rows.size(), "1005", 101)));
  ASSERT_TRUE(std::filesystem::exists(file));
  const auto stored = T9ShoeAuditStorage::Document::fromJson(json::Value::parse(readText(file)));
  EXPECT_EQ(stored.ledger.forecasts, store->shoe()->forecasts);
  ASSERT_TRUE(send(tableEvent(7, "1005", 101)));
  EXPECT_TRUE(store->modelForecast(7));
  EXPECT_TRUE(store->currentShoeForecast());
}

// Only table 7, the shown one, takes shoe events. A reader on the T9 test origin has its shoe
// events refused.
TEST_F(BaccaratStoreShoe, ShoeEventsComeOnlyFromTheProductionTablePageForTheShownTable) {
  connect();
  auto elsewhere = shoeEvent("gen-00001", 0, "1001", 101);
  elsewhere["tableId"] = 8;
  EXPECT_FALSE(send(elsewhere));
  auto test = shoeEvent("gen-00001", 0, "1001", 101);
  EXPECT_TRUE(send(test));

  makeStore({});
  connect(kT9Test, kT9TestFrame);
  EXPECT_FALSE(send(shoeEvent("gen-00001", 0, "1001", 101), kT9Test, kT9TestFrame));
}

// Passive tracking of standard tables needs the video feature, and it never covers the followed
// table 7.
TEST_F(BaccaratStoreShoe, OtherTablesAreTrackedPassivelyOnlyWithTheVideoFeature) {
  const auto passive = [this](std::int64_t table) {
    auto body = tableEvent(table, "2001", 101, std::nullopt, std::vector<std::string>{"banker"});
    body["standardTable"] = true;
    return body;
  };
  connect();
  ASSERT_TRUE(send(passive(8)));
  EXPECT_TRUE(store->multiShoes().empty()) << "a test build has no video feature";

  makeStore({.video = true, .legacy = false});
  connect();
  ASSERT_TRUE(send(passive(8)));
  ASSERT_TRUE(send(passive(7)));
  EXPECT_TRUE(store->multiShoes().contains(8));
  EXPECT_FALSE(store->multiShoes().contains(7)) << "the followed table is never tracked passively";
}

class BaccaratStorePassive : public BaccaratStoreTest {
 protected:
  // Turns the video feature on, which passive tracking needs; completeShoe reads each row's
  // roundId, and round 8004 follows them.
  BaccaratStorePassive() : rows(fixtures::dealtRows(3, 5, 8001)) { makeStore({.video = true, .legacy = false}); }

  // A standard-table event 10 ms after the last, carrying the road so far and, for a final, the
  // shoe's own result.
  bool feed(std::int64_t table, const std::string& round, int status, std::vector<std::string> road,
            const std::optional<T9BaccaratResult>& final = std::nullopt) {
    clock.advanceMs(10);
    auto body = tableEvent(table, round, status, std::nullopt, std::move(road));
    body["standardTable"] = true;
    if (final) body["shoeFinal"] = toValue(final->toJson());
    return send(body);
  }

  // Three reconciled rounds, then round 8004 open for bets: the tracker's ledger is complete.
  void completeShoe(std::int64_t table) {
    // Each row is opened with the road before it, then closed with status 110 and its winner
    // appended, so road and finals agree.
    std::vector<std::string> road;
    for (const auto& row : rows) {
      ASSERT_TRUE(feed(table, row.roundId, 101, road));
      road.push_back(row.result.winner);
      ASSERT_TRUE(feed(table, row.roundId, 110, road, row.result));
    }
    ASSERT_TRUE(feed(table, "8004", 101, road));
    ASSERT_TRUE(store->multiShoes().at(table).ledger.complete());
  }

  std::vector<T9ShoeRow> rows;
};

// The passive tracker's forecast for round 8004 is locked, and its audit file is written under the
// name T9ShoeAuditStorage derives from the ledger.
TEST_F(BaccaratStorePassive, ATrackedTablesForecastIsLockedAndAudited) {
  switchToProfile();
  connect();
  completeShoe(12);
  ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return !store->multiShoes().at(12).ledger.forecasts.empty(); }));
  const auto& ledger = store->multiShoes().at(12).ledger;
  EXPECT_EQ(ledger.forecasts[0].roundID, "8004");
  const auto file = T9ShoeAuditStorage::filename(ledger);
  ASSERT_TRUE(file);
  EXPECT_TRUE(std::filesystem::exists(profileDirectory() / *file));
}

// A road of one token after three is shorter, so the tracker starts a new generation and the
// pending forecast is dropped.
TEST_F(BaccaratStorePassive, OddsOfAShoeThatEndedMeanwhileAreDropped) {
  connect();
  completeShoe(12);
  const auto generation = store->multiShoes().at(12).ledger.generation;
  ASSERT_TRUE(feed(12, "8005", 101, {"player"}));
  ASSERT_NE(store->multiShoes().at(12).ledger.generation, generation) << "a shorter road is a new shoe";
  test::pumpFor(scheduler, std::chrono::milliseconds(300));
  EXPECT_TRUE(store->multiShoes().at(12).ledger.forecasts.empty());
}

// Called twice, the reference odds are computed once. They equal the exact odds with 32 cards in
// each of the 13 slots.
TEST_F(BaccaratStoreTest, ReferenceOddsAreComputedOnce) {
  store->prepareAnalysis();
  store->prepareAnalysis();
  ASSERT_TRUE(test::pumpUntil(scheduler, [&] { return store->referenceOdds().has_value(); }));
  std::array<int, 13> full{};
  full.fill(32);
  EXPECT_EQ(store->referenceOdds(), BaccaratMath::exact(full));
}

// A taken message notifies once, a refused one not at all, and refreshClock notifies every time it
// is called.
TEST_F(BaccaratStoreTest, EveryMutationBatchNotifiesOnce) {
  ASSERT_TRUE(send(message("presence")));
  EXPECT_EQ(notifications, 1);
  EXPECT_FALSE(send(message("client")));
  EXPECT_EQ(notifications, 1) << "a dropped message notifies nobody";
  store->refreshClock();
  EXPECT_EQ(notifications, 2) << "the clock always redraws";
}

}  // namespace
}  // namespace jix::baccarat
