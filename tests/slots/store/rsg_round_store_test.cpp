/*
 * Exercises the round ledger from end to end. A report arrives through receive with an origin, a
 * frame URL and an expected nonce, and is checked field by field. It then either merges its
 * settled records into the ledger, holds a spin for review, or is refused under a named reason.
 * Saves of the per-member profile run on a background writer whose outcome comes back through the
 * scheduler, so the tests call flushSaves or pumpUntil before they read files or state.
 * FaultyCalls injects failed renames and slow fsyncs, the fake clock drives every time rule, and
 * RsgRoundStoreTestAccess preloads large histories and recomputes cached review views from
 * nothing.
 */
#include "slots/store/rsg_round_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/faulty_system_calls.hpp"
#include "support/pump_until.hpp"
#include "support/temp_dir.hpp"

namespace jix::slots {

// Puts a history in place without a load: the tests at the record cap would otherwise spend most
// of their time parsing files of tens of megabytes.
class RsgRoundStoreTestAccess {
 public:
  // The records are swapped in place, so the id index has to be rebuilt to match. The writer's
  // copy is replaced too, so the next background save writes this history and not the one it held
  // before.
  static void fill(RsgRoundStore& store, std::vector<RsgRecordedRound> records) {
    // The writer is idle after the flush, so its copy can be set here too.
    store.flushSaves();
    store.records_ = std::move(records);
    store.rebuildIndex();
    if (store.writerLedger_) store.writerLedger_->records = store.records_;
  }
  // The answer of `historyNeedsReview` worked out from nothing (the scope too), leaving what the
  // ledger kept.
  static bool freshHistoryNeedsReview(RsgRoundStore& store, const std::string& game) {
    // The cached scopes and hits are saved and cleared, the answer is computed, and then they are
    // put back. This gives the answer a cold ledger would reach without disturbing the cache the
    // test compares it with.
    const auto keptScopes = store.scopes_;
    const auto kept = store.reviewHits_;
    store.scopes_.clear();
    store.reviewHits_.clear();
    const bool fresh = store.historyNeedsReview(game);
    store.scopes_ = keptScopes;
    store.reviewHits_ = kept;
    return fresh;
  }
  // Works like freshHistoryNeedsReview for the verified 30-day view. The pointers are copied out
  // into a vector before the kept caches are put back.
  static std::vector<const RsgRecordedRound*> freshVerifiedRecent30(RsgRoundStore& store, const std::string& game) {
    const auto keptScopes = store.scopes_;
    const auto kept = store.verified_;
    store.scopes_.clear();
    store.verified_.clear();
    const auto view = store.verifiedRecent30(game);
    std::vector<const RsgRecordedRound*> fresh(view.begin(), view.end());
    store.scopes_ = keptScopes;
    store.verified_ = kept;
    return fresh;
  }
  // Lets the writer finish without taking its results on the main thread.
  static void waitForWriter(RsgRoundStore& store) { store.writer_.wait(); }
};

// Refusals print by name in a failed expectation.
void PrintTo(RsgRefusal refusal, std::ostream* out) { *out << name(refusal); }
// gtest calls these overloads to print a refusal as its name instead of its raw value.
void PrintTo(RsgRefreshRefusal refusal, std::ostream* out) { *out << name(refusal); }

namespace {

using Value = platform::json::Value;

// Turns a result into an optional refusal, so one EXPECT_EQ can compare it with std::nullopt for
// an accepted report.
std::optional<RsgRefusal> refusalOf(const RsgIntakeResult& result) {
  return result ? std::nullopt : std::optional(result.refusal());
}
std::optional<RsgRefreshRefusal> refusalOf(const RsgRefreshPreparation& preparation) {
  return preparation ? std::nullopt : std::optional(preparation.refusal());
}

// Asks for a refresh and waits for the save it may need: its answer, which comes exactly once.
RsgRefreshPreparation prepareRefresh(RsgRoundStore& store) {
  int answers = 0;
  RsgRefreshPreparation answer;
  store.prepareReaderRefresh([&](const RsgRefreshPreparation& given) {
    ++answers;
    answer = given;
  });
  if (answers == 0) store.flushSaves();
  EXPECT_EQ(answers, 1);
  return answer;
}

const std::string kOrigin = "https://rsg-web07.rsg.example";
const std::string kFrame = kOrigin + "/Web/SlotGame5?dir=PowerOfThor";
// 48 lower-case characters make an expected nonce that is accepted. The same length in upper case
// is refused as badExpectedNonce, and another lower-case value as wrongNonce.
const std::string kNonce(48, 'a');
// 24 lower-case hex characters make a well-formed profile key. The test of malformed keys shows
// that 23 or 25 characters, or upper case, give no storage.
const std::string kKey = "0123456789abcdef01234567";

class RsgRoundStoreTest : public ::testing::Test {
 protected:
  RsgRoundStoreTest() {
    // Counts every change notification of the shared store, so a test can check whether an action
    // notified anyone.
    connection_ = store_.changed.connect([this] { ++notifications_; });
  }

  std::filesystem::path profile() const { return data_.path() / "members" / kKey; }

  // A record of PowerOfThor settled at `settledAt`, started 5 s earlier, costing one unit.
  static Value record(const std::string& serial, std::int64_t settledAt) {
    // Consistent amounts: 1,000 − 100 = 900 and net = 0 − 100. The start 5,000 ms before
    // settlement keeps startedAt positive and before the check.
    return {{"game", "PowerOfThor"}, {"version", "4.0.3"},
            {"serial", serial},      {"before", 1'000},
            {"after", 900},          {"cost", 100},
            {"payout", 0},           {"net", -100},
            {"freeGame", false},     {"startedAt", settledAt - 5'000},
            {"settledAt", settledAt}};
  }

  // A well-formed report for the default game and frame. checkedAt is the fake clock's current
  // time, so it is always within the skew window.
  Value packet(Value records = Value::array(), std::optional<Value> pending = std::nullopt,
               std::string phase = "observing") {
    Value body{{"channel", "jix:rsg-rounds"},
               {"protocolVersion", 1},
               {"nonce", kNonce},
               {"frameID", frameID_},
               {"game", "PowerOfThor"},
               {"version", "4.0.3"},
               {"hooked", true},
               {"roomHistoryAvailable", false},
               {"phase", std::move(phase)},
               {"records", std::move(records)},
               {"checkedAt", clock_.nowMs()}};
    // pending is left out entirely when not given, which is how a report says that no spin is
    // open.
    if (pending) body["pending"] = *pending;
    return body;
  }

  // The same record as a value, for files of tens of thousands of records: written with the
  // ledger's own encoder, which is far cheaper than building a JSON tree per record.
  static RsgRecordedRound settled(const std::string& serial, std::int64_t settledAt) {
    // Matches record() field for field, so the two forms describe the same round.
    return {.game = "PowerOfThor",
            .version = "4.0.3",
            .serial = serial,
            .before = 1'000,
            .after = 900,
            .cost = 100,
            .payout = 0,
            .net = -100,
            .startedAt = settledAt - 5'000,
            .settledAt = settledAt};
  }

  Value spin(double cost, std::int64_t startedAt) {
    return {{"cost", cost}, {"freeGame", false}, {"startedAt", startedAt}};
  }

  // Every report goes through the same origin, frame and expected nonce. A test that needs another
  // frame or a missing one calls store_.receive directly.
  RsgIntakeResult receive(const Value& body) {
    return store_.receive(body, kOrigin, platform::Url::parse(kFrame), kNonce);
  }

  // Points the ledger at a profile and waits for its load.
  void load(const std::optional<std::string>& key, const std::optional<std::string>& base) {
    // switchMember only starts the load. The flush waits until the profile has been read, so the
    // store is no longer loading afterwards.
    store_.switchMember(key, base);
    store_.flushSaves();
  }

  // Waits for the ledger's background saves first, as every reader of its files after a report.
  std::string read(const std::string& name) {
    store_.flushSaves();
    return contents(profile() / name);
  }
  static std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(profile());
    std::ofstream(profile() / name) << text;
  }

  test::TempDir data_;
  // Starts the fake clock at a fixed millisecond count well above zero, so times thousands of
  // milliseconds in the past stay positive.
  platform::FakeClock clock_{1'800'000'000'000};
  // The origin pattern takes any two-digit web host under the test domain, which kOrigin
  // satisfies.
  RsgSourcePolicy policy_{RsgSourcePolicy::Config{R"(^https://rsg-web[0-9]{2}\.rsg\.example$)", "rsg-res", {}}};
  test::FaultyCalls calls_;
  platform::ManualScheduler scheduler_{clock_};
  // This store shares calls_, so setting calls_.fault makes its saves fail. The stores built per
  // row elsewhere get no FaultyCalls.
  RsgRoundStore store_{policy_, clock_, scheduler_, data_.path().string(), calls_};
  std::string frameID_ = "frame1";
  int notifications_ = 0;
  platform::Connection connection_;
};

// Each report is refused for the first rule it breaks, and by that rule's name.
TEST_F(RsgRoundStoreTest, RefusesReportsAtEveryEdge) {
  using enum RsgRefusal;
  struct Row {
    const char* name;
    std::function<void(Value&)> change;
    std::optional<RsgRefusal> refusal;  // nothing: accepted
  };
  // now is fixed before the rows are built, so every boundary (±6,000 ms and the like) is measured
  // from one instant.
  const auto now = clock_.nowMs();
  // pad is first set to an empty string so that canonicalSize counts its key and quotes. Filling
  // it with size minus that count then hits the target exactly: at 500 bytes with an empty pad,
  // 32,268 x's give 32,768.
  const auto padTo = [](Value& body, std::size_t size) {
    body["pad"] = "";
    body["pad"] = std::string(size - platform::json::canonicalSize(body), 'x');
  };
  // count records with distinct serials, each settled 1,000 ms before the check, so they break no
  // rule of their own.
  const auto records = [&](int count) {
    Value array = Value::array();
    for (int i = 0; i < count; ++i) array.push_back(record("S" + std::to_string(i), now - 1'000));
    return array;
  };
  // The accepted rows sit just inside each limit and the refused rows just outside. The limits are
  // 32,768 bytes, 20 records, a skew under 6,000 ms either way, and a settlement up to 6,000 ms
  // after the check.
  const Row rows[] = {
      {"an array", [&](Value& b) { b = Value::array({b}); }, notObject},
      {"32,768 bytes", [&](Value& b) { padTo(b, 32'768); }, std::nullopt},
      {"32,769 bytes", [&](Value& b) { padTo(b, 32'769); }, tooLarge},
      {"fractional protocol", [&](Value& b) { b["protocolVersion"] = 1.5; }, notAReport},
      {"another channel", [&](Value& b) { b["channel"] = "jix:mobile-thor"; }, wrongChannel},
      {"protocol 2", [&](Value& b) { b["protocolVersion"] = 2; }, wrongProtocol},
      {"another nonce", [&](Value& b) { b["nonce"] = std::string(48, 'b'); }, wrongNonce},
      {"another game", [&](Value& b) { b["game"] = "PowerOfThor2"; }, wrongGame},
      {"another version", [&](Value& b) { b["version"] = "4.0.2"; }, wrongGameVersion},
      {"room history", [&](Value& b) { b["roomHistoryAvailable"] = true; }, roomHistory},
      {"upper-case frame id", [&](Value& b) { b["frameID"] = "Frame"; }, badFrameID},
      {"an unknown phase", [&](Value& b) { b["phase"] = "waiting"; }, unknownPhase},
      {"unknown reason", [&](Value& b) { b["reason"] = "interrupted"; }, unknownReason},
      {"running without pending", [&](Value& b) { b["phase"] = "running"; }, runningWithoutSpin},
      {"20 records", [&](Value& b) { b["records"] = records(20); }, std::nullopt},
      {"21 records", [&](Value& b) { b["records"] = records(21); }, tooManyRecords},
      {"records while not hooked", [&](Value& b) { b["records"] = records(1), b["hooked"] = false; },
       recordsWhileUnhooked},
      {"checked 5,999 ms ahead", [&](Value& b) { b["checkedAt"] = now + 5'999; }, std::nullopt},
      {"checked 6,000 ms ahead", [&](Value& b) { b["checkedAt"] = now + 6'000; }, clockSkew},
      {"checked 5,999 ms ago", [&](Value& b) { b["checkedAt"] = now - 5'999; }, std::nullopt},
      {"checked 6,000 ms ago", [&](Value& b) { b["checkedAt"] = now - 6'000; }, clockSkew},
      {"a record whose net is not payout less cost",
       [&](Value& b) {
         b["records"] = records(1);
         b["records"][0]["net"] = 0;
       },
       badRecord},
      {"a record of another game",
       [&](Value& b) {
         b["records"] = records(1);
         b["records"][0]["game"] = "PowerOfThor2", b["records"][0]["version"] = "4.2.11";
       },
       recordOfOtherGame},
      {"settled 6,000 ms after the check", [&](Value& b) { b["records"] = Value::array({record("S", now + 6'000)}); },
       std::nullopt},
      {"settled 6,001 ms after the check", [&](Value& b) { b["records"] = Value::array({record("S", now + 6'001)}); },
       settledAfterCheck},
      {"stake of 1.005", [&](Value& b) { b["pending"] = spin(1.005, now); }, badStake},
      {"stake of 0.1 + 0.2", [&](Value& b) { b["pending"] = spin(0.1 + 0.2, now); }, std::nullopt},
      {"stake of 10,000,000,000", [&](Value& b) { b["pending"] = spin(10'000'000'000.0, now); }, badStake},
      {"pending started at 0", [&](Value& b) { b["pending"] = spin(1.0, 0); }, badStart},
      {"pending started at the check", [&](Value& b) { b["pending"] = spin(1.0, now), b["phase"] = "running"; },
       std::nullopt},
      {"pending started after the check", [&](Value& b) { b["pending"] = spin(1.0, now + 1); }, startedAfterCheck},
      {"pending serial with a space", [&](Value& b) { b["pending"] = spin(1.0, now), b["pending"]["serial"] = "S 1"; },
       badSerial},
      {"mode in a one-mode game", [&](Value& b) { b["pending"] = spin(1.0, now), b["pending"]["mode"] = "seth"; },
       badMode},
  };
  for (const auto& row : rows) {
    // A new store per row, with no profile loaded, so the frame and order state left by an
    // accepted row cannot turn the next row into a refusal.
    RsgRoundStore store(policy_, clock_, scheduler_, data_.path().string());
    int notified = 0;
    const auto counted = store.changed.connect([&] { ++notified; });
    auto body = packet();
    row.change(body);
    EXPECT_EQ(refusalOf(store.receive(body, kOrigin, platform::Url::parse(kFrame), kNonce)), row.refusal) << row.name;
    // An accepted report notifies exactly once, and a refused one not at all.
    EXPECT_EQ(notified, row.refusal ? 0 : 1) << row.name << ": a refusal notifies nobody";
  }
  // Without a frame URL the report is refused before its body is judged.
  EXPECT_EQ(refusalOf(store_.receive(packet(), kOrigin, std::nullopt, kNonce)), notGameFrame) << "no frame";
  // The expected nonce passed in is malformed. This is refused under its own name, unlike a body
  // nonce that merely differs.
  EXPECT_EQ(refusalOf(store_.receive(packet(), kOrigin, platform::Url::parse(kFrame), std::string(48, 'A'))),
            badExpectedNonce);
  // Both calls above were refused, so the shared store has still not notified.
  EXPECT_EQ(notifications_, 0);
}

// Another frame is refused while the live frame reported less than 4,000 ms ago: 3,900 ms fails
// and 4,000 ms passes. Within one frame, checkedAt may repeat but may not go back.
TEST_F(RsgRoundStoreTest, OneFrameAtATimeAndInOrder) {
  ASSERT_TRUE(receive(packet()));
  clock_.advanceMs(3'900);
  frameID_ = "frame2";
  EXPECT_EQ(refusalOf(receive(packet())), RsgRefusal::otherFrameLive) << "another frame within 4 s";
  clock_.advanceMs(100);
  // The observation epoch is taken before the frame switch, so the check below can prove that
  // switching frames moved it forward.
  const auto epoch = store_.observationEpoch();
  const auto taken = receive(packet());
  ASSERT_TRUE(taken) << "another frame from 4.0 s on";
  EXPECT_EQ(taken.value().frameID, "frame2");
  EXPECT_EQ(taken.value().game, "PowerOfThor");
  EXPECT_EQ(taken.value().checkedAt, clock_.nowMs());
  EXPECT_GT(store_.observationEpoch(), epoch);
  auto same = packet();
  EXPECT_TRUE(receive(same)) << "an equal checkedAt";
  same["checkedAt"] = clock_.nowMs() - 1;
  EXPECT_EQ(refusalOf(receive(same)), RsgRefusal::olderReport) << "one millisecond older";
}

// A running spin with a start time is settled by a record whose startedAt equals that start. A
// report in the observing phase that carries neither the record nor the pending spin puts the spin
// into review.
TEST_F(RsgRoundStoreTest, ASpinSettlesOrIsHeldForReview) {
  load(kKey, std::nullopt);
  const auto start = clock_.nowMs() - 1'000;
  ASSERT_TRUE(receive(packet(Value::array(), spin(1.0, start), "running")));
  EXPECT_EQ(store_.phase(), "running");
  EXPECT_EQ(store_.pendingStartedAt(), start);
  clock_.advanceMs(1'000);
  // The record keeps the spin's own start, one second before settlement, so it ties to the open
  // spin rather than being a stray record.
  auto settled = record("S1", clock_.nowMs());
  settled["startedAt"] = start;
  ASSERT_TRUE(receive(packet(Value::array({settled}))));
  EXPECT_EQ(store_.records().size(), 1u);
  EXPECT_EQ(store_.phase(), "observing");
  EXPECT_FALSE(store_.pendingStartedAt());
  EXPECT_EQ(store_.statusText(), "逐局記錄中");

  // The same, but the settling record never comes.
  const auto second = clock_.nowMs();
  ASSERT_TRUE(receive(packet(Value::array(), spin(1.0, second), "running")));
  clock_.advanceMs(500);
  // No pending entry and no settling record: the store cannot tell whether the spin finished, so
  // it journals the spin as ambiguous.
  ASSERT_TRUE(receive(packet()));
  EXPECT_EQ(store_.phase(), "review");
  EXPECT_EQ(store_.reviewGame(), "PowerOfThor");
  EXPECT_FALSE(store_.pendingStartedAt());
  EXPECT_EQ(store_.statusText(), "本輪待核對");
  const auto state = Value::parse(read("rsg-state-v1.json"));
  EXPECT_EQ(state["pending"]["reason"], "ambiguous");
  EXPECT_EQ(state["pending"]["startedAt"], second);
  EXPECT_EQ(state["pending"]["review"], true);
}

// A known serial with other content is neither merged nor overwritten. The whole report, S2
// included, goes to review, and sending the same report twice journals it only once.
TEST_F(RsgRoundStoreTest, AKnownRecordWithOtherContentIsJournalledOnceAndNeverMerged) {
  load(kKey, std::nullopt);
  const auto first = record("S1", clock_.nowMs() - 2'000);
  ASSERT_TRUE(receive(packet(Value::array({first}))));
  auto changed = first;
  // Payout 100 with after 1,000 and net 0 is a valid round in itself. It differs from the kept S1
  // only in content.
  changed["payout"] = 100, changed["after"] = 1'000, changed["net"] = 0;
  const auto body = packet(Value::array({changed, record("S2", clock_.nowMs())}));
  ASSERT_TRUE(receive(body));
  ASSERT_TRUE(receive(body));
  EXPECT_EQ(store_.records().size(), 1u) << "nothing of a review report is merged";
  EXPECT_EQ(store_.reviewGame(), "PowerOfThor") << "journalled once, as the held entry";
  // The held entry sits in the pending slot, not in the unresolved list, so the journal count
  // stays 0 while the incomplete count is 1.
  EXPECT_EQ(store_.unresolvedCount(), 0u);
  EXPECT_EQ(store_.incompleteCount("PowerOfThor"), 1);
  EXPECT_EQ(store_.records()[0].payout, 0);
  // A record in review is named by its game and serial joined with a colon.
  EXPECT_EQ(store_.reviewRecordIDs(), std::set<std::string>{"PowerOfThor:S1"});
  EXPECT_TRUE(store_.verifiedRecords("PowerOfThor").empty());
}

TEST_F(RsgRoundStoreTest, ALateFinalSerialReplacesTheRecordInPlaceAndRewritesBothFiles) {
  load(kKey, std::nullopt);
  auto first = record("S1", clock_.nowMs() - 2'000);
  ASSERT_TRUE(receive(packet(Value::array({first, record("S2", clock_.nowMs() - 1'000)}))));
  // The records file is deleted so that its reappearance proves the final serial caused a rewrite.
  std::filesystem::remove(profile() / "rsg-rounds.json");
  first["lastSerial"] = "F1";
  ASSERT_TRUE(receive(packet(Value::array({first}))));
  EXPECT_EQ(store_.records()[0].lastSerial, "F1");
  EXPECT_EQ(Value::parse(read("rsg-rounds.json"))[0]["lastSerial"], "F1");
}

// The held spin goes into the journal with a save of the whole ledger, on the writer. The report
// of the other game, and what comes after it, wait for that save's end: it decides whether the
// spin left review, and the path the reports take.
TEST_F(RsgRoundStoreTest, AnotherGameReleasesTheHeldSpinOnceItsSaveHasEnded) {
  struct Row {
    const char* name;
    test::FaultyCalls::Fault fault;
    bool released;
  };
  // Each row runs the same flow, and the second makes the save fail at the rename step.
  const Row rows[] = {{"saved", test::FaultyCalls::Fault::none, true},
                      {"not saved", test::FaultyCalls::Fault::rename, false}};
  for (const auto& row : rows) {
    // Each row starts from a fresh profile, because the row deletes the folder at its end.
    load(kKey, std::nullopt);
    // A report in the review phase holds the default game's spin with no pending details.
    ASSERT_TRUE(receive(packet(Value::array(), std::nullopt, "review"))) << row.name;
    ASSERT_EQ(store_.reviewGame(), "PowerOfThor") << row.name;
    store_.flushSaves();
    calls_.fault = row.fault;
    const std::string frame2 = kOrigin + "/Web/SlotGame5?dir=PowerOfThor2";
    auto other = packet();
    // The second game in the same origin, with its own version, arrives from a frame whose URL
    // names that game.
    other["game"] = "PowerOfThor2", other["version"] = "4.2.11";
    // The clock moves 10 ms so the new report's checkedAt is strictly later.
    clock_.advanceMs(10);
    other["checkedAt"] = clock_.nowMs();
    ASSERT_TRUE(store_.receive(other, kOrigin, platform::Url::parse(frame2), kNonce)) << row.name;
    EXPECT_TRUE(store_.savingJournal()) << row.name;
    EXPECT_EQ(store_.statusText(), "儲存中…") << row.name;
    // The release depends on the save's outcome, so the spin stays held until the writer reports
    // back.
    EXPECT_EQ(store_.reviewGame(), "PowerOfThor") << row.name << ": held until the save is known";
    EXPECT_EQ(store_.unresolvedCount(), 0u) << row.name;
    auto spin = other;
    spin["records"] = Value::array({Value{{"game", "PowerOfThor2"},
                                          {"version", "4.2.11"},
                                          {"serial", "T1"},
                                          {"before", 1'000},
                                          {"after", 900},
                                          {"cost", 100},
                                          {"payout", 0},
                                          {"net", -100},
                                          {"freeGame", false},
                                          {"startedAt", clock_.nowMs() - 5'000},
                                          {"settledAt", clock_.nowMs()}}});
    clock_.advanceMs(10);
    spin["checkedAt"] = clock_.nowMs();
    // This report arrives while the journal save is still running, so it is kept aside rather than
    // merged.
    ASSERT_TRUE(store_.receive(spin, kOrigin, platform::Url::parse(frame2), kNonce)) << row.name;
    EXPECT_TRUE(store_.records().empty()) << row.name << ": a report waits for the save too";

    store_.flushSaves();
    // The fault is cleared only after the flush, so the pending save has already met it.
    calls_.fault = test::FaultyCalls::Fault::none;
    EXPECT_FALSE(store_.savingJournal()) << row.name;
    EXPECT_EQ(store_.activeGame(), "PowerOfThor2") << row.name;
    if (row.released) {
      EXPECT_FALSE(store_.reviewGame()) << row.name;
      EXPECT_EQ(store_.unresolvedCount(), 1u) << row.name;
      EXPECT_EQ(store_.phase(), "observing") << row.name;
      // The spin was released into the journal, yet it still counts as incomplete for its game.
      EXPECT_EQ(store_.incompleteCount("PowerOfThor"), 1) << row.name;
      EXPECT_TRUE(store_.historyNeedsReview("PowerOfThor")) << row.name << ": an unlinked entry holds the game";
      ASSERT_EQ(store_.records().size(), 1u) << row.name << ": the kept report is taken after the save";
      EXPECT_EQ(Value::parse(read("rsg-state-v1.json"))["unresolved"].size(), 1u) << row.name;
    } else {
      // When the save fails, the entry goes back to the pending slot, and the waiting report is
      // not merged.
      EXPECT_EQ(store_.reviewGame(), "PowerOfThor") << row.name << ": the move is undone";
      EXPECT_EQ(store_.unresolvedCount(), 0u) << row.name;
      EXPECT_TRUE(store_.saveFailed()) << row.name;
      EXPECT_EQ(store_.phase(), "review") << row.name;
      EXPECT_TRUE(store_.records().empty()) << row.name << ": nothing is merged while the spin stays held";
    }
    // The folder is removed so the next row loads an empty profile.
    std::filesystem::remove_all(profile());
  }
}

// The ledger keeps at most 50,000 records and drops from the front. After NEW, R0 is gone; after
// R0 comes back, R1 is gone too. The front is then R2, and R10, which started at index 10, is now
// at index 8.
TEST_F(RsgRoundStoreTest, The50001stRecordDropsTheFirst) {
  std::vector<RsgRecordedRound> records;
  const auto base = clock_.nowMs() - 10'000'000;
  // Settlement times ascend with i from base, so R0 is the oldest.
  for (int i = 0; i < 50'000; ++i) records.push_back(settled("R" + std::to_string(i), base + i));
  RsgRoundStoreTestAccess::fill(store_, std::move(records));
  ASSERT_EQ(store_.records().size(), 50'000u);
  ASSERT_TRUE(receive(packet(Value::array({record("NEW", clock_.nowMs())}))));
  EXPECT_EQ(store_.records().size(), 50'000u);
  EXPECT_EQ(store_.records().front().serial, "R1");
  EXPECT_EQ(store_.records().back().serial, "NEW");
  auto again = packet(Value::array({record("R0", base)}));
  ASSERT_TRUE(receive(again));
  // Once R0 was trimmed, its id left the index, so a report of R0 counts as a new spin and is
  // appended.
  EXPECT_EQ(store_.records().back().serial, "R0") << "its id was forgotten, so it is new again";
  // The ids still kept find their records after the trims: a final serial lands on R10.
  auto late = record("R10", base + 10);
  late["lastSerial"] = "F10";
  ASSERT_TRUE(receive(packet(Value::array({late}))));
  ASSERT_EQ(store_.records()[8].serial, "R10");
  EXPECT_EQ(store_.records()[8].lastSerial, "F10");
}

// ---- Files ------------------------------------------------------------------------------------------

TEST_F(RsgRoundStoreTest, AMalformedProfileKeyGivesNoStorage) {
  // 23 and 25 characters, and upper-case hex, are all malformed keys. Reports are still taken, no
  // save is attempted, and no members folder is created.
  for (const std::string& key : {std::string(23, 'a'), std::string(25, 'a'), std::string("0123456789ABCDEF01234567")}) {
    load(key, std::nullopt);
    // The serial is built from the key length, so each pass adds a distinct record.
    ASSERT_TRUE(receive(packet(Value::array({record("S" + std::to_string(key.size()), clock_.nowMs())}))));
    EXPECT_FALSE(store_.saveFailed());
    // One millisecond between passes keeps each report's checkedAt newer than the last.
    clock_.advanceMs(1);
  }
  EXPECT_FALSE(std::filesystem::exists(data_.path() / "members"));
}

TEST_F(RsgRoundStoreTest, SwitchingAwayJournalsAnOpenSpinIntoThePreviousProfile) {
  load(kKey, std::nullopt);
  // The open spin's stake is 2.5, so the journal entry can be matched by its cost.
  ASSERT_TRUE(receive(packet(Value::array(), spin(2.5, clock_.nowMs()), "running")));
  // Switching to another well-formed key journals the open spin into the profile it belonged to,
  // not into the new one.
  load("abcdefabcdefabcdefabcdef", std::nullopt);
  const auto state = Value::parse(read("rsg-state-v1.json"));
  EXPECT_EQ(state["pending"]["reason"], "interrupted");
  EXPECT_EQ(state["pending"]["cost"], 2.5);
  EXPECT_EQ(store_.phase(), "waiting");
  // Back in the first profile, the spin is held.
  load(kKey, std::nullopt);
  EXPECT_EQ(store_.phase(), "review");
  EXPECT_EQ(store_.reviewGame(), "PowerOfThor");
}

// A pending entry stored without a reason loads into review. When a refresh moves it into the
// journal, it takes the reason interrupted.
TEST_F(RsgRoundStoreTest, APendingEntryWithoutReasonIsHeldAsInterrupted) {
  write("rsg-state-v1.json",
        R"({"schema":1,"records":[],"unresolved":[],"pending":{"game":"PowerOfThor","version":"4.0.3",
            "freeGame":false,"review":false,"observedAt":5}})");
  load(kKey, std::nullopt);
  EXPECT_EQ(store_.phase(), "review");
  EXPECT_EQ(store_.statusText(), "本輪待核對");
  EXPECT_TRUE(prepareRefresh(store_));
  EXPECT_EQ(Value::parse(read("rsg-state-v1.json"))["unresolved"][0]["reason"], "interrupted");
}

// The journal holds at most 10,000 entries on load. With 10,001 the profile counts as unreadable:
// saveFailed is set and no entry is loaded.
TEST_F(RsgRoundStoreTest, TheJournalLimitOnLoad) {
  for (const std::size_t count : {std::size_t{10'000}, std::size_t{10'001}}) {
    std::string unresolved;
    for (std::size_t i = 0; i < count; ++i) {
      if (i) unresolved += ',';
      unresolved += R"({"game":"PowerOfThor","version":"4.0.3","freeGame":false,"review":true,"observedAt":5})";
    }
    write("rsg-state-v1.json", R"({"schema":1,"records":[],"unresolved":[)" + unresolved + "]}");
    load(kKey, std::nullopt);
    EXPECT_EQ(store_.saveFailed(), count > 10'000) << count;
    EXPECT_EQ(store_.unresolvedCount(), count > 10'000 ? 0u : count);
  }
}

TEST_F(RsgRoundStoreTest, UnreadableFilesAreNeverOverwritten) {
  // Each state breaks a load rule: a game listed twice for review, an unknown game listed, an
  // unknown schema, and a record missing its fields.
  const std::vector<std::string> states = {
      R"({"schema":1,"records":[],"unresolved":[],"reviewAllGames":["PowerOfThor","PowerOfThor"]})",
      R"({"schema":1,"records":[],"unresolved":[],"reviewAllGames":["Other"]})",
      R"({"schema":2,"records":[],"unresolved":[]})",
      R"({"schema":1,"records":[{"game":"PowerOfThor"}],"unresolved":[]})",
  };
  for (const auto& state : states) {
    write("rsg-state-v1.json", state);
    load(kKey, std::nullopt);
    EXPECT_TRUE(store_.saveFailed()) << state;
    EXPECT_EQ(store_.statusText(), "紀錄未儲存");
    // Reports are still accepted in memory while the files cannot be read, but the state file
    // keeps its bytes and a refresh is refused.
    ASSERT_TRUE(receive(packet(Value::array({record("S9", clock_.nowMs())}))));
    EXPECT_FALSE(prepareRefresh(store_));
    EXPECT_EQ(read("rsg-state-v1.json"), state);
    clock_.advanceMs(1);
  }
}

// Dates never make the profile unreadable: a record an hour ahead of the clock (the clock went
// back between runs) and one settled in 2099 are both read. A journal entry dated 2099 that knows
// neither serial nor start still holds the game for review, but covers no spin played after.
TEST_F(RsgRoundStoreTest, AClockSetBackOrAFutureDateNeitherBlocksNorHidesLaterSpins) {
  // The millisecond count the test comment dates to 2099.
  constexpr std::int64_t k2099 = 4'102'444'800'000;
  const Value unlinked{
      {"game", "PowerOfThor"}, {"version", "4.0.3"}, {"freeGame", false}, {"review", true}, {"observedAt", k2099}};
  write("rsg-state-v1.json", Value{{"schema", 1},
                                   {"records", {record("S1", clock_.nowMs() + 3'600'000), record("S2", k2099)}},
                                   {"unresolved", {unlinked}}}
                                 .dump());
  load(kKey, std::nullopt);
  EXPECT_FALSE(store_.saveFailed());
  EXPECT_EQ(store_.records().size(), 2U);
  EXPECT_EQ(store_.unresolvedCount(), 1U);

  // S3 starts 5,000 ms before now, long after the load. The unlinked entry must not cover it, even
  // though its observedAt lies far in the future.
  clock_.advanceMs(10'000);  // S3 starts after the profile was read
  ASSERT_TRUE(receive(packet(Value::array({record("S3", clock_.nowMs())}))));
  const auto later = std::find_if(store_.records().begin(), store_.records().end(),
                                  [](const RsgRecordedRound& kept) { return kept.serial == "S3"; });
  ASSERT_NE(later, store_.records().end());
  EXPECT_FALSE(store_.recordNeedsReview(*later));
  EXPECT_FALSE(store_.saveFailed());
}

// The same id with different content in the state file and the legacy file makes the load fail, so
// no records are taken and the records file is never created.
TEST_F(RsgRoundStoreTest, TheSameIdWithOtherContentInTwoFilesMakesTheProfileUnreadable) {
  const auto kept = record("S1", clock_.nowMs() - 1'000);
  auto other = kept;
  other["payout"] = 100, other["after"] = 1'000, other["net"] = 0;
  write("rsg-state-v1.json", Value{{"schema", 1}, {"records", {kept}}, {"unresolved", Value::array()}}.dump());
  write("thor2-rounds.json", Value::array({other}).dump());
  load(kKey, std::nullopt);
  EXPECT_TRUE(store_.records().empty());
  EXPECT_TRUE(store_.saveFailed());
  EXPECT_FALSE(std::filesystem::exists(profile() / "rsg-rounds.json"));
}

// A final serial found only in the legacy file is merged into the kept record and written to both
// current files. The legacy file is only read.
TEST_F(RsgRoundStoreTest, AFinalSerialOnlyTheLegacyFileKnowsIsMergedAndBothFilesRewritten) {
  const auto kept = record("S1", clock_.nowMs() - 1'000);
  auto legacy = kept;
  legacy["lastSerial"] = "F1";
  write("rsg-state-v1.json", Value{{"schema", 1}, {"records", {kept}}, {"unresolved", Value::array()}}.dump());
  write("rsg-rounds.json", Value::array({kept}).dump());
  write("thor2-rounds.json", Value::array({legacy}).dump());
  load(kKey, std::nullopt);
  ASSERT_FALSE(store_.saveFailed());
  EXPECT_EQ(store_.records().at(0).lastSerial, "F1");
  EXPECT_EQ(Value::parse(read("rsg-state-v1.json"))["records"][0]["lastSerial"], "F1");
  EXPECT_EQ(Value::parse(read("rsg-rounds.json"))[0]["lastSerial"], "F1");
  EXPECT_EQ(read("thor2-rounds.json"), Value::array({legacy}).dump()) << "the legacy file is only read";
}

// The records file may hold a whole document with a journal. Its entry ties S1 by serial. The load
// writes nothing, and the next save writes the array form and creates the state file.
TEST_F(RsgRoundStoreTest, AnEarlierReleasesDocumentInTheRecordsFileIsReadWithItsJournal) {
  const auto document = Value{{"schema", 1},
                              {"records", {record("S1", clock_.nowMs() - 1'000)}},
                              {"unresolved",
                               {{{"game", "PowerOfThor"},
                                 {"version", "4.0.3"},
                                 {"freeGame", false},
                                 {"review", true},
                                 {"serial", "S1"},
                                 {"observedAt", 5}}}}}
                            .dump();
  write("rsg-rounds.json", document);
  load(kKey, std::nullopt);
  EXPECT_EQ(store_.records().size(), 1u);
  EXPECT_EQ(store_.unresolvedCount(), 1u);
  EXPECT_EQ(store_.reviewRecordIDs(), std::set<std::string>{"PowerOfThor:S1"});
  EXPECT_EQ(read("rsg-rounds.json"), document) << "nothing is written at load";
  EXPECT_FALSE(std::filesystem::exists(profile() / "rsg-state-v1.json"));
  ASSERT_TRUE(receive(packet(Value::array({record("S2", clock_.nowMs())}))));
  EXPECT_EQ(Value::parse(read("rsg-rounds.json")).size(), 2u) << "the next save writes the array form";
  EXPECT_EQ(Value::parse(read("rsg-state-v1.json"))["unresolved"].size(), 1u);
}

// A-records settle at base + 2i and B-records at base + 2i + 1, so together they interleave. Of
// the 60,000 records, the 10,000 settled from base to base + 9,999 are dropped, leaving base +
// 10,000 at the front and B29999 (base + 59,999) at the back.
TEST_F(RsgRoundStoreTest, TwoFilesOf30000RecordsKeepThe50000Latest) {
  std::vector<RsgRecordedRound> first, second;
  const auto base = clock_.nowMs() - 100'000'000;
  for (int i = 0; i < 30'000; ++i) {
    first.push_back(settled("A" + std::to_string(i), base + 2 * i));
    second.push_back(settled("B" + std::to_string(i), base + 2 * i + 1));
  }
  write("rsg-rounds.json", encodeRsgRecords(first, 0));
  write("thor2-rounds.json", encodeRsgRecords(second, 0));
  load(kKey, std::nullopt);
  ASSERT_EQ(store_.records().size(), 50'000u);
  EXPECT_EQ(store_.records().front().settledAt, base + 10'000);
  EXPECT_EQ(store_.records().back().serial, "B29999");
  EXPECT_FALSE(std::filesystem::exists(profile() / "rsg-state-v1.json")) << "nothing is written at load";
}

// The files list B before A at the same settlement time, and the ledger orders them by serial. The
// state file's modification time and the records copy's bytes stay the same, so neither is
// rewritten.
TEST_F(RsgRoundStoreTest, EqualSettlementsAreOrderedBySerialAndAnUpToDateCopyIsNotRewritten) {
  const auto at = clock_.nowMs() - 1'000;
  const auto records = Value::array({record("B", at), record("A", at)});
  write("rsg-state-v1.json", Value{{"schema", 1}, {"records", records}, {"unresolved", Value::array()}}.dump());
  write("rsg-rounds.json", records.dump());
  const auto before = std::filesystem::last_write_time(profile() / "rsg-state-v1.json");
  load(kKey, std::nullopt);
  ASSERT_EQ(store_.records().size(), 2u);
  EXPECT_EQ(store_.records()[0].serial, "A");
  EXPECT_EQ(std::filesystem::last_write_time(profile() / "rsg-state-v1.json"), before);
  EXPECT_EQ(read("rsg-rounds.json"), records.dump());

  // Deleting the records copy gives the load a reason to write it again.
  std::filesystem::remove(profile() / "rsg-rounds.json");
  load(kKey, std::nullopt);
  EXPECT_EQ(Value::parse(read("rsg-rounds.json")).size(), 2u) << "a missing copy is rewritten at load";
}

// A failed rename leaves the last good state file in place. The next report, even one with no
// records, retries the save and writes both records.
TEST_F(RsgRoundStoreTest, AFailedWriteKeepsTheOldFileAndTriesAgainLater) {
  load(kKey, std::nullopt);
  ASSERT_TRUE(receive(packet(Value::array({record("S1", clock_.nowMs())}))));
  const auto written = read("rsg-state-v1.json");
  calls_.fault = test::FaultyCalls::Fault::rename;
  clock_.advanceMs(10);
  ASSERT_TRUE(receive(packet(Value::array({record("S2", clock_.nowMs())}))));
  store_.flushSaves();
  EXPECT_TRUE(store_.saveFailed());
  EXPECT_EQ(read("rsg-state-v1.json"), written);
  calls_.fault = test::FaultyCalls::Fault::none;
  ASSERT_TRUE(receive(packet()));
  store_.flushSaves();
  EXPECT_FALSE(store_.saveFailed());
  EXPECT_EQ(Value::parse(read("rsg-state-v1.json"))["records"].size(), 2u);
}

// Five reports queue five background saves. After the flush the file holds all five, so they ran
// in order.
TEST_F(RsgRoundStoreTest, ASettledSpinIsWrittenOffTheMainThreadInOrderAndItsOutcomeComesBackOnTheMainLoop) {
  load(kKey, std::nullopt);
  for (int i = 0; i < 5; ++i) {
    clock_.advanceMs(10);
    ASSERT_TRUE(receive(packet(Value::array({record("S" + std::to_string(i), clock_.nowMs())}))));
  }
  EXPECT_EQ(Value::parse(read("rsg-state-v1.json"))["records"].size(), 5u) << "the last write is the last made";
  calls_.fault = test::FaultyCalls::Fault::rename;
  notifications_ = 0;
  clock_.advanceMs(10);
  ASSERT_TRUE(receive(packet(Value::array({record("S5", clock_.nowMs())}))));
  const int afterReport = notifications_;
  // The failure stays unknown on the main thread until the writer finishes and its result is
  // posted. pumpUntil then runs the scheduler until saveFailed turns true.
  EXPECT_FALSE(store_.saveFailed()) << "known only once the writer is done";
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return store_.saveFailed(); }));
  EXPECT_GT(notifications_, afterReport);
  calls_.fault = test::FaultyCalls::Fault::none;
}

TEST_F(RsgRoundStoreTest, AProfileLockedElsewhereIsNotTouched) {
  std::filesystem::create_directories(profile());
  auto directory = platform::openTrustedDirectory(profile().string(), platform::CreateMissing::no);
  ASSERT_TRUE(directory.ok());
  // Holding the profile's lock from outside stands in for another process using it.
  auto lock = platform::FileLock::tryAcquire(directory.directory, RsgRoundFiles::kLockName);
  ASSERT_TRUE(lock.held());
  load(kKey, std::nullopt);
  EXPECT_TRUE(store_.saveFailed());
  ASSERT_TRUE(receive(packet(Value::array({record("S1", clock_.nowMs())}))));
  // The store cannot take the lock, so it writes nothing and reports the save as failed.
  EXPECT_FALSE(std::filesystem::exists(profile() / "rsg-state-v1.json"));
  lock.release();
  // Once the lock is released, a new load succeeds.
  load(kKey, std::nullopt);
  EXPECT_FALSE(store_.saveFailed());
}

TEST_F(RsgRoundStoreTest, ALedgerOverTheByteCapDropsItsOldestRecordsInsteadOfFailingEverySave) {
  // 50,000 records of the longest form do not fit 20,000,000 bytes.
  std::vector<RsgRecordedRound> halves[2];
  const auto base = clock_.nowMs() - 100'000'000;
  for (int i = 0; i < 50'000; ++i) {
    const auto number = std::to_string(i);
    // Each record has the longest fields: an 80-character serial and final serial and twelve-digit
    // amounts. Even indices go to one half and odd ones to the other, and the sort below merges
    // the two halves back into time order.
    halves[i % 2].push_back({.game = "GodsofWarThorVSSeth",
                             .version = "4.1.4",
                             .serial = number + std::string(80 - number.size(), 'x'),
                             .before = 999'999'999'999,
                             .after = 999'999'999'999,
                             .cost = 999'999'999'999,
                             .payout = 999'999'999'999,
                             .net = 0,
                             .startedAt = base + i,
                             .settledAt = base + i,
                             .mode = "thor",
                             .lastSerial = std::string(80, 'y')});
  }
  load(kKey, std::nullopt);
  auto records = std::move(halves[0]);
  records.insert(records.end(), halves[1].begin(), halves[1].end());
  std::sort(records.begin(), records.end(), [](const RsgRecordedRound& left, const RsgRecordedRound& right) {
    return left.settledAt < right.settledAt;
  });
  RsgRoundStoreTestAccess::fill(store_, std::move(records));
  ASSERT_EQ(store_.records().size(), 50'000u);
  const std::string frame = kOrigin + "/Web/SlotGame5?dir=GodsofWarThorVSSeth";
  // A report in the review phase for the two-mode game holds a spin, which forces a full save of
  // the ledger.
  auto body = packet(Value::array(), std::nullopt, "review");
  body["game"] = "GodsofWarThorVSSeth", body["version"] = "4.1.4";
  ASSERT_TRUE(store_.receive(body, kOrigin, platform::Url::parse(frame), kNonce));
  store_.flushSaves();
  EXPECT_FALSE(store_.saveFailed());
  const auto size = std::filesystem::file_size(profile() / "rsg-state-v1.json");
  EXPECT_LE(size, RsgRoundStore::kMaxFileBytes);
  // The file ends within 1,000 bytes of the cap. So only the oldest records needed to fit were
  // dropped, while the newest record and the pending journal entry remain.
  EXPECT_GT(size, RsgRoundStore::kMaxFileBytes - 1'000) << "only as many records as needed went";
  EXPECT_LT(store_.records().size(), 50'000u);
  EXPECT_EQ(store_.records().back().startedAt, base + 49'999) << "the newest stay";
  EXPECT_NE(read("rsg-state-v1.json").find(R"(,"pending":{)"), std::string::npos) << "the journal stays";
}

// The writer saves from its own copy of the records and of the journal list, which follows the
// ledger change by change: after each kind of change, the next save made in the background
// writes exactly the ledger's records and journal.
TEST_F(RsgRoundStoreTest, EveryKindOfChangeReachesTheStateFileWrittenInTheBackground) {
  load(kKey, std::nullopt);
  // Decodes the file the writer produced and compares its records and journal size with the live
  // ledger.
  const auto expectFileHoldsLedger = [&](const std::string& step) {
    const auto document = RsgHistoryFile::fromJson(Value::parse(read("rsg-state-v1.json")));
    EXPECT_EQ(document.records, store_.records()) << step;
    EXPECT_EQ(document.unresolved.size(), store_.unresolvedCount()) << step;
  };
  const auto t = clock_.nowMs();
  auto first = record("S1", t - 3'000);
  auto second = record("S2", t - 2'000);
  ASSERT_TRUE(receive(packet(Value::array({first, second}))));
  expectFileHoldsLedger("appended");

  first["lastSerial"] = "F1";
  ASSERT_TRUE(receive(packet(Value::array({first}))));
  ASSERT_EQ(store_.records()[0].lastSerial, "F1");
  expectFileHoldsLedger("replaced in place");

  // Two known records with other content: the first is held, the second journalled.
  auto otherFirst = first, otherSecond = second;
  // Both known records come back with other content. Only one entry can be held, so the second
  // goes into the journal list.
  otherFirst["payout"] = 100, otherFirst["after"] = 1'000, otherFirst["net"] = 0;
  otherSecond["payout"] = 100, otherSecond["after"] = 1'000, otherSecond["net"] = 0;
  ASSERT_TRUE(receive(packet(Value::array({otherFirst, otherSecond}))));
  ASSERT_EQ(store_.unresolvedCount(), 1u);
  expectFileHoldsLedger("journalled");

  // A release whose save fails takes its entry back; the next one moves it for good. Both save
  // on the main thread, so a settled spin afterwards shows what the writer's copy made of them.
  calls_.fault = test::FaultyCalls::Fault::rename;
  // The first refresh fails at the rename and puts the entry back, leaving one in the journal. The
  // next one succeeds and brings the journal to two.
  ASSERT_FALSE(prepareRefresh(store_));
  calls_.fault = test::FaultyCalls::Fault::none;
  ASSERT_EQ(store_.unresolvedCount(), 1u);
  ASSERT_TRUE(prepareRefresh(store_));
  ASSERT_EQ(store_.unresolvedCount(), 2u);
  clock_.advanceMs(10);
  // A settled spin triggers a background save, which shows whether the writer's copy kept up with
  // the main-thread release saves.
  ASSERT_TRUE(receive(packet(Value::array({record("S3", clock_.nowMs())}))));
  ASSERT_EQ(store_.records().size(), 3u);
  expectFileHoldsLedger("released, then appended");

  // At the cap, each settled spin drops the oldest record.
  std::vector<RsgRecordedRound> history;
  for (int i = 0; i < 50'000; ++i) history.push_back(settled("R" + std::to_string(i), t - 100'000'000 + i));
  RsgRoundStoreTestAccess::fill(store_, std::move(history));
  // Two spins at the 50,000 cap drop R0 and R1, so the front is R2.
  for (int i = 0; i < 2; ++i) {
    clock_.advanceMs(10);
    ASSERT_TRUE(receive(packet(Value::array({record("N" + std::to_string(i), clock_.nowMs())}))));
  }
  ASSERT_EQ(store_.records().front().serial, "R2");
  expectFileHoldsLedger("trimmed at the cap");
}

// The record file is allowed to lag behind the state file as long as a load of both gives the
// ledger's history; whether it was rewritten shows in its bytes, and a fresh ledger loading both
// files must find the same records.
TEST_F(RsgRoundStoreTest, TheRecordFileIsRewrittenOnlyWhenALoadOfBothFilesWouldGiveAnotherHistory) {
  const auto t = clock_.nowMs();
  auto withFinal = record("A", t);
  withFinal["lastSerial"] = "FA";
  struct Row {
    const char* name;
    // How many records the fill puts in place first; 50,000 puts the ledger at its cap.
    std::size_t history;  // records in place before the first spin
    std::vector<Value> later;
    bool rewritten;
  };
  // Spins that arrive in settlement order only append, so the records copy still loads to the same
  // history and is left alone. An older settlement or a new final serial changes what the copy
  // would load, so it is rewritten.
  const Row rows[] = {
      {"spins in settlement order", 0, {record("B", t + 1), record("C", t + 2)}, false},
      {"a spin settled before the last", 0, {record("B", t - 5)}, true},
      {"a final serial", 0, {withFinal}, true},
      {"at the cap, in order", 50'000, {record("B", t + 1), record("C", t + 2)}, false},
      {"at the cap, a spin settled before the last", 50'000, {record("B", t - 5), record("C", t + 2)}, true},
  };
  int index = 0;
  for (const auto& row : rows) {
    // 23 characters plus one digit make a distinct 24-character key, so each row starts from an
    // empty profile.
    const std::string key = "0123456789abcdef0123456" + std::to_string(index++);
    const auto folder = data_.path() / "members" / key;
    load(key, std::nullopt);
    std::vector<RsgRecordedRound> history;
    for (std::size_t i = 0; i < row.history; ++i)
      history.push_back(settled("H" + std::to_string(i), t - 1'000'000 + i));
    RsgRoundStoreTestAccess::fill(store_, std::move(history));
    ASSERT_TRUE(receive(packet(Value::array({record("A", t)})))) << row.name;
    store_.flushSaves();
    const auto readCopy = [&] { return contents(folder / "rsg-rounds.json"); };
    const auto first = readCopy();
    ASSERT_FALSE(first.empty()) << row.name;
    for (const auto& later : row.later) ASSERT_TRUE(receive(packet(Value::array({later})))) << row.name;
    store_.flushSaves();
    EXPECT_EQ(readCopy() != first, row.rewritten) << row.name;

    // The expected order sorts by settlement time, and then by id where settlement times are
    // equal.
    auto expected = store_.records();
    std::stable_sort(expected.begin(), expected.end(), [](const RsgRecordedRound& left, const RsgRecordedRound& right) {
      return left.settledAt != right.settledAt ? left.settledAt < right.settledAt : left.id() < right.id();
    });
    const auto copy = readCopy();
    // Releasing the profile lets a second store load the same folder.
    load(std::nullopt, std::nullopt);
    RsgRoundStore fresh(policy_, clock_, scheduler_, data_.path().string());
    fresh.switchMember(key, std::nullopt);
    fresh.flushSaves();
    EXPECT_FALSE(fresh.saveFailed()) << row.name;
    EXPECT_TRUE(fresh.records() == expected) << row.name;
    // Loading the files must reproduce the expected history and must leave the records copy
    // untouched.
    EXPECT_EQ(readCopy(), copy) << row.name << ": a copy that loads to the history is not rewritten at load";
  }
}

// Reports taken while a profile loads are kept aside. Once the load ends they are judged against
// the loaded history, so a new serial merges after it and a changed known one is held. Nothing is
// saved before the load is taken.
TEST_F(RsgRoundStoreTest, ReportsDuringTheLoadAreJudgedAgainstTheLoadedHistoryAndNothingIsWrittenBefore) {
  const auto t = clock_.nowMs();
  const auto kept = record("S1", t - 2'000);
  const auto state = Value{{"schema", 1}, {"records", {kept}}, {"unresolved", Value::array()}}.dump();
  auto changed = kept;
  changed["payout"] = 100, changed["after"] = 1'000, changed["net"] = 0;
  struct Row {
    const char* name;
    Value records;
    std::size_t kept;
    bool review;
  };
  const Row rows[] = {
      {"a new spin is merged after the history", Value::array({record("S2", t)}), 2, false},
      {"a known spin with other content is held", Value::array({changed}), 1, true},
  };
  for (const auto& row : rows) {
    write("rsg-state-v1.json", state);
    write("rsg-rounds.json", Value::array({kept}).dump());
    // switchMember is not followed by a flush, so the load is still running when the report comes.
    store_.switchMember(kKey, std::nullopt);
    EXPECT_TRUE(store_.loading()) << row.name;
    EXPECT_EQ(store_.statusText(), "等待遊戲連線") << row.name;
    ASSERT_TRUE(receive(packet(row.records))) << row.name;
    EXPECT_EQ(store_.activeGame(), "PowerOfThor") << row.name << ": the connection is known at once";
    // While the load runs, a refresh is refused: nothing can move into the journal yet.
    EXPECT_FALSE(prepareRefresh(store_)) << row.name << ": nothing held can move yet";
    // Waiting for the writer without pumping the scheduler shows that it has produced no write
    // while the load result waits.
    RsgRoundStoreTestAccess::waitForWriter(store_);
    EXPECT_EQ(contents(profile() / "rsg-state-v1.json"), state)
        << row.name << ": nothing is written before the load is taken";
    EXPECT_TRUE(store_.records().empty()) << row.name;

    // Pumping the scheduler hands the load's result to the main thread, and the reports kept aside
    // are applied.
    ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return !store_.loading(); })) << row.name;
    EXPECT_EQ(store_.records().size(), row.kept) << row.name;
    EXPECT_EQ(store_.reviewGame().has_value(), row.review) << row.name;
    EXPECT_EQ(store_.records()[0].payout, 0) << row.name;
    EXPECT_EQ(Value::parse(read("rsg-state-v1.json"))["records"].size(), row.kept) << row.name;
    // Ten seconds between rows keep the next row's checkedAt ahead of the store's last report.
    clock_.advanceMs(10'000);
  }
}

TEST_F(RsgRoundStoreTest, TheLedgersEndDuringTheLoadWritesTheSpinsThatWaitedForIt) {
  const auto t = clock_.nowMs();
  write("rsg-state-v1.json",
        Value{{"schema", 1}, {"records", {record("S1", t - 2'000)}}, {"unresolved", Value::array()}}.dump());
  {
    // This store is destroyed while its load runs, with a report kept aside for it.
    RsgRoundStore ending(policy_, clock_, scheduler_, data_.path().string());
    ending.switchMember(kKey, std::nullopt);
    ASSERT_TRUE(ending.receive(packet(Value::array({record("S2", t)})), kOrigin, platform::Url::parse(kFrame), kNonce));
    ASSERT_TRUE(ending.loading());
  }
  // Running the posted work finishes what the destroyed store left behind, so S2 reaches the
  // files.
  scheduler_.runPosted();
  load(kKey, std::nullopt);
  ASSERT_EQ(store_.records().size(), 2U);
  EXPECT_EQ(store_.records()[1].serial, "S2");
}

// A switch made while a load is still running first applies the waiting reports to the profile
// being loaded. It also journals the spin then open into that profile. The new profile stays
// empty.
TEST_F(RsgRoundStoreTest, ASwitchDuringTheLoadAppliesWhatWaitedForItAndJournalsTheOpenSpinInThatProfile) {
  const auto t = clock_.nowMs();
  write("rsg-state-v1.json",
        Value{{"schema", 1}, {"records", {record("S1", t - 2'000)}}, {"unresolved", Value::array()}}.dump());
  const std::string other = "abcdefabcdefabcdefabcdef";
  store_.switchMember(kKey, std::nullopt);
  ASSERT_TRUE(receive(packet(Value::array({record("S2", t)}))));
  clock_.advanceMs(500);
  // The open spin starts 500 ms after S2 settles, so it is a separate spin.
  ASSERT_TRUE(receive(packet(Value::array(), spin(1.0, clock_.nowMs()), "running")));
  store_.switchMember(other, std::nullopt);
  ASSERT_TRUE(test::pumpUntil(scheduler_, [&] { return !store_.loading(); }));
  store_.flushSaves();
  EXPECT_TRUE(store_.records().empty()) << "the other profile holds nothing";
  EXPECT_FALSE(store_.reviewGame());
  const auto state = Value::parse(read("rsg-state-v1.json"));
  ASSERT_EQ(state["records"].size(), 2U);
  EXPECT_EQ(state["records"][1]["serial"], "S2");
  EXPECT_EQ(state["pending"]["reason"], "interrupted") << "the spin open at the switch";
  EXPECT_EQ(state["pending"]["cost"], 1.0);
  // The other profile gets no state file because it has nothing to save.
  EXPECT_FALSE(std::filesystem::exists(data_.path() / "members" / other / "rsg-state-v1.json"));
  load(kKey, std::nullopt);
  EXPECT_EQ(store_.records().size(), 2U);
  EXPECT_EQ(store_.reviewGame(), "PowerOfThor");
}

// ---- Review and connection -------------------------------------------------------------------------

TEST_F(RsgRoundStoreTest, ReviewScopesHoldOnlyWhatTheJournalCanTie) {
  const auto at = clock_.nowMs() - 100'000;
  // S1 starts at at − 5,000, S2 at at − 4,999 and S3 at at + 15,000.
  const auto records = Value::array({record("S1", at), record("S2", at + 1), record("S3", at + 20'000)});
  const auto entry = [](std::optional<std::string> serial, std::optional<std::int64_t> start, std::int64_t observed) {
    Value value{
        {"game", "PowerOfThor"}, {"version", "4.0.3"}, {"freeGame", false}, {"review", true}, {"observedAt", observed}};
    if (serial) value["serial"] = *serial;
    if (start) value["startedAt"] = *start;
    return value;
  };
  struct Row {
    const char* name;
    Value unresolved;
    std::set<std::string> inReview;
  };
  // The unlinked entry is observed at at − 10,999, which puts S2's start exactly 6,000 ms after
  // it. S1 and S2 are covered, and S3, starting 20 s later, is not.
  const Row rows[] = {
      {"serial", Value::array({entry("S2", std::nullopt, at)}), {"PowerOfThor:S2"}},
      {"start", Value::array({entry(std::nullopt, at - 5'000, at)}), {"PowerOfThor:S1"}},
      {"unlinked",
       Value::array({entry(std::nullopt, std::nullopt, at - 5'000 + 1 - 6'000)}),
       {"PowerOfThor:S1", "PowerOfThor:S2"}},
      {"serial of no record", Value::array({entry("X", std::nullopt, at)}), {}},
  };
  for (const auto& row : rows) {
    write("rsg-state-v1.json", Value{{"schema", 1}, {"records", records}, {"unresolved", row.unresolved}}.dump());
    load(kKey, std::nullopt);
    EXPECT_EQ(store_.reviewRecordIDs(), row.inReview) << row.name;
    EXPECT_EQ(store_.historyNeedsReview("PowerOfThor"), !row.inReview.empty()) << row.name;
    // The verified 30-day view keeps the records that are not in review: 3 minus those held.
    EXPECT_EQ(store_.verifiedRecent30("PowerOfThor").size(), 3 - row.inReview.size()) << row.name;
  }
  // Listing the game for review holds all its records, and counts as one incomplete entry for that
  // game and for no game given.
  write("rsg-state-v1.json",
        Value{{"schema", 1}, {"records", records}, {"unresolved", Value::array()}, {"reviewAllGames", {"PowerOfThor"}}}
            .dump());
  load(kKey, std::nullopt);
  EXPECT_TRUE(store_.verifiedRecords("PowerOfThor").empty());
  EXPECT_EQ(store_.incompleteCount("PowerOfThor"), 1);
  EXPECT_EQ(store_.incompleteCount(std::nullopt), 1);
}

// The answer, and the dock's verified view, are kept between reports and extended by the records
// appended; every change of the scope or of the records must give what a fresh look would give.
TEST_F(RsgRoundStoreTest, AKeptReviewAnswerFollowsEveryChangeOfTheScopeAndTheRecords) {
  load(kKey, std::nullopt);
  const std::string game = "PowerOfThor";
  const auto t = clock_.nowMs();
  const auto first = record("S1", t - 3'000);
  auto changedFirst = first;
  changedFirst["payout"] = 100, changedFirst["after"] = 1'000, changedFirst["net"] = 0;
  struct Step {
    std::string name;
    std::function<void()> change;
    bool expected;
  };
  const Step steps[] = {
      {"records without a journal", [&] { ASSERT_TRUE(receive(packet(Value::array({first})))); }, false},
      {"a record of no scope appended", [&] { ASSERT_TRUE(receive(packet(Value::array({record("S2", t - 2'000)})))); },
       false},
      {"the first record held for review", [&] { ASSERT_TRUE(receive(packet(Value::array({changedFirst})))); }, true},
      {"the held entry moved into the journal", [&] { ASSERT_TRUE(prepareRefresh(store_)); }, true},
      {"records appended after it",
       [&] {
         clock_.advanceMs(10);
         ASSERT_TRUE(receive(packet(Value::array({record("S3", clock_.nowMs())}))));
       },
       true},
      {"a full history whose oldest record is in scope",
       [&] {
         std::vector<RsgRecordedRound> history;
         // The fill keeps S1 as the oldest record, so it is the one the next spin at the cap
         // drops.
         history.push_back(settled("S1", t - 3'000));
         for (int i = 1; i < 50'000; ++i) history.push_back(settled("R" + std::to_string(i), t - 1'000 + i));
         RsgRoundStoreTestAccess::fill(store_, std::move(history));
       },
       true},
      {"a spin at the cap drops the record in scope",
       [&] {
         // A spin at the cap drops S1. The scope then ties no record, and the answer turns false.
         clock_.advanceMs(60'000);
         ASSERT_TRUE(receive(packet(Value::array({record("N1", clock_.nowMs())}))));
       },
       false},
      {"another spin at the cap",
       [&] {
         clock_.advanceMs(10);
         ASSERT_TRUE(receive(packet(Value::array({record("N2", clock_.nowMs())}))));
       },
       false},
      {"another profile", [&] { load("abcdefabcdefabcdefabcdef", std::nullopt); }, false},
      // The views of a profile that is read are built with its load, and taken over as they are.
      {"a profile read with a record in review, an open spin and a reset during the load",
       [&] {
         const std::string key = "fedcbafedcbafedcbafedcba";
         std::vector<RsgRecordedRound> history;
         for (int i = 1; i <= 6; ++i) history.push_back(settled("L" + std::to_string(i), t - 60'000 + i * 1'000));
         const RsgIncompleteRound inReview{.game = game,
                                           .version = "4.0.3",
                                           .cost = 1.0,
                                           .startedAt = history[1].startedAt,
                                           .serial = "L2",
                                           .review = true,
                                           .observedAt = t - 50'000,
                                           .reason = "ambiguous"};
         // Open when the profile was last used: the load puts it into review.
         const RsgIncompleteRound open{.game = game,
                                       .version = "4.0.3",
                                       .cost = 1.0,
                                       .startedAt = history[4].startedAt,
                                       .serial = "L5",
                                       .observedAt = t - 40'000};
         const auto folder = data_.path() / "members" / key;
         std::filesystem::create_directories(folder);
         std::ofstream(folder / std::string(RsgRoundStore::kStateFile))
             << encodeRsgHistory(history, 0, open, {inReview}, {});
         std::ofstream(folder / std::string(RsgRoundStore::kRecordsFile)) << encodeRsgRecords(history, 0);
         store_.switchMember(key, std::nullopt);
         // resetConnection is called before the flush, so it acts during the load.
         store_.resetConnection();
         store_.flushSaves();
         ASSERT_EQ(store_.records().size(), 6U);
       },
       true},
      {"the records in review released", [&] { RsgRoundStoreTestAccess::fill(store_, {settled("M1", t)}); }, false},
  };
  for (const auto& step : steps) {
    step.change();
    const bool kept = store_.historyNeedsReview(game);
    EXPECT_EQ(kept, RsgRoundStoreTestAccess::freshHistoryNeedsReview(store_, game)) << step.name;
    EXPECT_EQ(kept, step.expected) << step.name;
    // The dock's verified view is kept and extended the same way.
    const auto view = store_.verifiedRecent30(game);
    const std::vector<const RsgRecordedRound*> keptView(view.begin(), view.end());
    EXPECT_EQ(keptView, RsgRoundStoreTestAccess::freshVerifiedRecent30(store_, game)) << step.name;
  }
}

// The verified 30-day view lists records in ledger order and drops those settled before the
// window. A record held for review leaves it.
TEST_F(RsgRoundStoreTest, TheVerifiedThirtyDaysFollowEveryChange) {
  const auto t = clock_.nowMs();
  const auto serials = [this] {
    std::vector<std::string> found;
    for (const auto* record : store_.verifiedRecent30("PowerOfThor")) found.push_back(record->serial);
    return found;
  };
  const auto a = record("A", t - 1'000);
  ASSERT_TRUE(receive(packet(Value::array({a}))));
  EXPECT_EQ(serials(), std::vector<std::string>{"A"});
  clock_.advanceMs(10);
  ASSERT_TRUE(receive(packet(Value::array({record("B", t - 3'000)}))));
  EXPECT_EQ(serials(), (std::vector<std::string>{"A", "B"})) << "in ledger order, not by settlement";
  // Now = t + 10 + 30 days − 2,010 ms = t − 2,000 + 30 days, so the window starts at t − 2,000. B
  // (t − 3,000) falls out and A (t − 1,000) stays.
  clock_.advanceMs(RsgRoundStore::kThirtyDaysMs - 2'010);
  EXPECT_EQ(serials(), std::vector<std::string>{"A"}) << "B left the window";
  auto changed = a;
  changed["payout"] = 100, changed["after"] = 1'000, changed["net"] = 0;
  auto body = packet(Value::array({changed}));
  ASSERT_TRUE(receive(body));
  EXPECT_TRUE(serials().empty()) << "A is held for review";
}

TEST_F(RsgRoundStoreTest, ThirtyDaysEndAtTheMillisecond) {
  // A record settled exactly at now minus thirty days is inside the window, and one millisecond
  // earlier is outside.
  const auto edge = clock_.nowMs() - RsgRoundStore::kThirtyDaysMs;
  write("rsg-rounds.json", Value::array({record("OLD", edge - 1), record("EDGE", edge)}).dump());
  load(kKey, std::nullopt);
  ASSERT_EQ(store_.recent30().size(), 1u);
  EXPECT_EQ(store_.recent30()[0].serial, "EDGE");
  // Asked with an empty optional, the view holds nothing. Asked with the game, it holds the one
  // record.
  EXPECT_TRUE(store_.recent30(std::nullopt).empty());
  EXPECT_EQ(store_.recent30(std::string("PowerOfThor")).size(), 1u);
}

// The hook lasts while the silence is 4,000 ms or less: at 4,100 ms the store unhooks. A pending
// spin goes to review while keeping its start.
TEST_F(RsgRoundStoreTest, TheWatchdogUnhooksAfterMoreThanFourSeconds) {
  ASSERT_TRUE(receive(packet(Value::array(), spin(1.0, clock_.nowMs()), "running")));
  const auto epoch = store_.observationEpoch();
  clock_.advanceMs(4'000);
  notifications_ = 0;
  store_.refreshClock();
  EXPECT_TRUE(store_.hooked());
  EXPECT_EQ(notifications_, 0);
  clock_.advanceMs(100);
  store_.refreshClock();
  EXPECT_FALSE(store_.hooked());
  EXPECT_EQ(store_.phase(), "review") << "a spin was pending";
  EXPECT_GT(store_.observationEpoch(), epoch);
  EXPECT_TRUE(store_.pendingStartedAt()) << "the next report decides";
}

// A refresh is refused while a spin is running. A reset then holds it, and a second reset saves
// nothing new. A refresh whose save fails keeps the entry held; the next one moves it into the
// journal as interrupted.
TEST_F(RsgRoundStoreTest, ARefreshWaitsForTheSpinAndMovesTheHeldEntry) {
  load(kKey, std::nullopt);
  ASSERT_TRUE(receive(packet(Value::array(), spin(1.0, clock_.nowMs()), "running")));
  EXPECT_FALSE(prepareRefresh(store_));
  EXPECT_EQ(store_.phase(), "running");
  store_.resetConnection();
  EXPECT_EQ(store_.phase(), "review");
  const auto held = read("rsg-state-v1.json");
  store_.resetConnection();
  EXPECT_EQ(read("rsg-state-v1.json"), held) << "an entry already held is not saved again";

  calls_.fault = test::FaultyCalls::Fault::rename;
  EXPECT_FALSE(prepareRefresh(store_));
  EXPECT_EQ(store_.reviewGame(), "PowerOfThor");
  EXPECT_EQ(store_.unresolvedCount(), 0u);
  calls_.fault = test::FaultyCalls::Fault::none;
  EXPECT_TRUE(prepareRefresh(store_));
  EXPECT_FALSE(store_.reviewGame());
  EXPECT_EQ(store_.unresolvedCount(), 1u);
  EXPECT_EQ(store_.phase(), "waiting");
  EXPECT_EQ(Value::parse(read("rsg-state-v1.json"))["unresolved"][0]["reason"], "interrupted");
}

// With a spin held, the refresh waits for the save that moves it into the journal: its answer,
// and the reports that came meanwhile, follow that save's end.
TEST_F(RsgRoundStoreTest, ARefreshAnswersOnceTheHeldSpinIsSaved) {
  // The flush after the reset ends the save of the held entry, so the refresh starts from a
  // settled state.
  load(kKey, std::nullopt);
  ASSERT_TRUE(receive(packet(Value::array(), spin(1.0, clock_.nowMs()), "running")));
  store_.resetConnection();
  store_.flushSaves();
  ASSERT_EQ(store_.reviewGame(), "PowerOfThor");
  std::vector<std::optional<RsgRefreshRefusal>> answers;
  store_.prepareReaderRefresh([&](const RsgRefreshPreparation& answer) { answers.push_back(refusalOf(answer)); });
  // The refresh waits for the writer to save the journal, so no answer has come yet.
  EXPECT_TRUE(answers.empty()) << "the save runs on the writer";
  EXPECT_TRUE(store_.savingJournal());
  clock_.advanceMs(10);
  ASSERT_TRUE(receive(packet(Value::array({record("S1", clock_.nowMs())}))));
  // A report arriving while the release saves is kept aside and merged only after the answer.
  EXPECT_TRUE(store_.records().empty());

  store_.flushSaves();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], std::nullopt);
  EXPECT_FALSE(store_.reviewGame());
  EXPECT_EQ(store_.unresolvedCount(), 1u);
  ASSERT_EQ(store_.records().size(), 1u) << "the report waited, and is taken after the refresh";
}

// The end's wait answers for every save handed to the writer, the one that the report kept behind
// the release starts included: on a slow disk that save is still under way when the release ends.
TEST_F(RsgRoundStoreTest, FinishingTheWritesWaitsForTheSaveOfWhatWaitedBehindAReleasedSpin) {
  load(kKey, std::nullopt);
  ASSERT_TRUE(receive(packet(Value::array(), spin(1.0, clock_.nowMs()), "running")));
  store_.resetConnection();
  store_.flushSaves();
  // Each fsync takes 100 ms, so the later save is still running when the release ends.
  calls_.fsyncDelayMs = 100;
  store_.prepareReaderRefresh([](const RsgRefreshPreparation&) {});
  ASSERT_TRUE(store_.savingJournal());
  clock_.advanceMs(10);
  ASSERT_TRUE(receive(packet(Value::array({record("S1", clock_.nowMs())}))));

  ASSERT_TRUE(store_.finishWrites(std::chrono::steady_clock::now() + std::chrono::minutes(1)));
  const auto state = Value::parse(contents(profile() / "rsg-state-v1.json"));
  EXPECT_EQ(state["unresolved"].size(), 1u);
  ASSERT_EQ(state["records"].size(), 1u) << "the kept report's record is on disk";
  EXPECT_EQ(state["records"][0]["serial"], "S1");
}

// A refresh that cannot go ahead names why; it notifies only when it changed something: a save
// it waits for, which shows while it is in hand and when it has ended.
TEST_F(RsgRoundStoreTest, ARefusedRefreshNamesItsReason) {
  using enum RsgRefreshRefusal;
  const auto t = clock_.nowMs();
  // A held entry without reason or serial; it loads as the pending entry.
  const std::string held =
      R"("pending":{"game":"PowerOfThor","version":"4.0.3","freeGame":false,"review":true,"observedAt":5})";
  std::string fullJournal;
  // Exactly the journal limit, so moving the held entry in would overflow it.
  for (std::size_t i = 0; i < RsgRoundStore::kMaxUnresolved; ++i) {
    if (i) fullJournal += ',';
    fullJournal += R"({"game":"PowerOfThor","version":"4.0.3","freeGame":false,"review":true,"observedAt":5})";
  }
  struct Row {
    const char* name;
    // A failed save notifies once when it is handed to the writer and once when its failure comes
    // back, hence 2 in those rows.
    std::string state;  // the profile's state file; empty: none
    std::function<void(RsgRoundStore&)> setup;
    RsgRefreshRefusal refusal;
    int notifications;
  };
  const auto take = [&](RsgRoundStore& store, const Value& body) {
    ASSERT_TRUE(store.receive(body, kOrigin, platform::Url::parse(kFrame), kNonce));
    store.flushSaves();
  };
  const Row rows[] = {
      {"while the profile loads", "", [](RsgRoundStore&) {}, loading, 0},
      {"unreadable files", R"({"schema":2,"records":[],"unresolved":[]})", [](RsgRoundStore&) {}, storageUnreadable, 0},
      {"a spin in progress", "",
       [&](RsgRoundStore& store) { take(store, packet(Value::array(), spin(1.0, t), "running")); }, spinOpen, 0},
      {"a failed save failing again", "",
       [&](RsgRoundStore& store) {
         calls_.fault = test::FaultyCalls::Fault::rename;
         take(store, packet(Value::array({record("S1", t)})));
         ASSERT_TRUE(store.saveFailed());
       },
       saveFailed, 2},
      {"a full journal", R"({"schema":1,"records":[],"unresolved":[)" + fullJournal + "]," + held + "}",
       [](RsgRoundStore& store) { ASSERT_TRUE(store.reviewGame()); }, journalFull, 0},
      {"the held entry not saved", R"({"schema":1,"records":[],"unresolved":[],)" + held + "}",
       [&](RsgRoundStore& store) {
         ASSERT_TRUE(store.reviewGame());
         calls_.fault = test::FaultyCalls::Fault::rename;
       },
       heldEntryNotSaved, 2},
  };
  int index = 0;
  for (const auto& row : rows) {
    // One digit per row on a 23-character prefix gives each row its own valid profile.
    const std::string key = "0123456789abcdef0123456" + std::to_string(index++);
    if (!row.state.empty()) {
      std::filesystem::create_directories(data_.path() / "members" / key);
      std::ofstream(data_.path() / "members" / key / "rsg-state-v1.json") << row.state;
    }
    RsgRoundStore store(policy_, clock_, scheduler_, data_.path().string(), calls_);
    store.switchMember(key, std::nullopt);
    // The loading row skips the flush, so the store is still loading when the refresh is asked.
    if (row.refusal != loading) store.flushSaves();
    row.setup(store);
    int notified = 0;
    const auto counted = store.changed.connect([&] { ++notified; });
    EXPECT_EQ(refusalOf(prepareRefresh(store)), row.refusal) << row.name;
    EXPECT_EQ(notified, row.notifications) << row.name;
    // The fault is cleared so it cannot reach the next row's store.
    calls_.fault = test::FaultyCalls::Fault::none;
  }
}

}  // namespace
}  // namespace jix::slots
