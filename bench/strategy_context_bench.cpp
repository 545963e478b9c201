// What the context factory costs per reader message over the real slot ledgers at their caps.
//
// The RSG ledger holds 50,000 records and 10,000 journal entries; every message settles one spin,
// which at the cap also drops the oldest record. The factory keeps the converted rounds between
// messages, so a message is to cost what it added: `RsgContextAfterOneSpin` measures that path,
// `RsgContextWhole` the whole conversion a new game, profile or review scope starts with.
//
// The companion ledger holds 500 records and 5,000 held rounds; its reader reports every second,
// most often without a new record: `AtgContextPerMessage` measures the factory on such messages.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/store/baccarat_store.hpp"
#include "platform/clock.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/room_scout_store.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/slot_ledger_files.hpp"
#include "strategy/store/jix_strategy_context_factory.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace {

namespace json = jix::platform::json;
namespace slots = jix::slots;
namespace strategy = jix::strategy;

// A fixed millisecond time the fake clock starts at; every record, journal entry and report time
// below is placed relative to it, so each run sees the same history.
constexpr std::int64_t kNow = 1'800'000'000'000;
// Matches the pattern the source policy in Ledgers is given: "rsg-web", exactly two digits, then
// the domain.
const std::string kRsgOrigin = "https://rsg-web07.rsg.example";
const std::string kRsgFrame = kRsgOrigin + "/Web/SlotGame5?dir=PowerOfThor";
const std::string kAtgOrigin = "https://atg-game.example";
// The same nonce goes into each packet body and is passed to receive as the expected one.
const std::string kNonce(48, 'a');
// Names the member folder under root/members that the profile writes and that switchMember opens.
const std::string kKey = "0123456789abcdef01234567";

// The baccarat table and the game display play no part in the slot contexts measured here.
struct NoBaccarat final : strategy::JixStrategyBaccaratFeed {
  // Kept as a member so records() can return a reference that outlives the call.
  std::vector<jix::baccarat::T9BaccaratRound> none;
  [[nodiscard]] std::optional<std::int64_t> activeTableID() const override { return std::nullopt; }
  [[nodiscard]] const jix::baccarat::T9BaccaratTable* table(std::int64_t) const override { return nullptr; }
  [[nodiscard]] const std::vector<jix::baccarat::T9BaccaratRound>& records() const override { return none; }
  [[nodiscard]] std::int64_t observedShuffleAt(std::int64_t) const override { return 0; }
  [[nodiscard]] std::int64_t strategyObservationEpoch() const override { return 0; }
  [[nodiscard]] std::string sessionID() const override { return {}; }
  [[nodiscard]] bool connected() const override { return false; }
};

struct ThorDisplay final : strategy::JixStrategyRoomFeed {
  [[nodiscard]] std::optional<std::string> game() const override { return "PowerOfThor"; }
  [[nodiscard]] bool thorConnected() const override { return true; }
  [[nodiscard]] std::optional<Display> thorHUD() const override { return Display{1.0, std::nullopt}; }
};

// Each record loses its stake: before 123,456, cost 100 and payout 0 give after 123,356 and net
// −100; the spin starts 5,000 ms before it settles, and lastSerial is the serial with "F"
// appended.
slots::RsgRecordedRound rsgRecord(const std::string& serial, std::int64_t settledAt) {
  return {.game = "PowerOfThor",
          .version = "4.0.3",
          .serial = serial,
          .before = 123'456,
          .after = 123'356,
          .cost = 100,
          .payout = 0,
          .net = -100,
          .startedAt = settledAt - 5'000,
          .settledAt = settledAt,
          .lastSerial = serial + "F"};
}

// The record is written with appendJson and parsed back, so the report carries it in the ledger's
// own encoding.
json::Value rsgReport(const std::string& serial, std::int64_t now) {
  std::string encoded;
  rsgRecord(serial, now).appendJson(encoded);
  return {{"channel", "jix:rsg-rounds"},
          {"protocolVersion", 1},
          {"nonce", kNonce},
          {"frameID", "frame1"},
          {"game", "PowerOfThor"},
          {"version", "4.0.3"},
          {"hooked", true},
          {"roomHistoryAvailable", false},
          {"phase", "observing"},
          {"records", json::Value::array({json::Value::parse(encoded)})},
          {"checkedAt", now}};
}

// Every fifth index wins: index 5 has payout 1,000, so after is 50,000 − 200 + 1,000 = 50,800 and
// net 800; index 6 gives after 49,800 and net −200.
slots::ReaderRecord atgRecord(std::int64_t index, std::int64_t settledAt) {
  slots::ReaderRecord record;
  record.game = "golden-seth";
  record.version = slots::GameCompanionStore::profiles().at("golden-seth").version;
  record.room = "77";
  char spin[25];
  // Zero-padded to 24 hex digits, distinct for each index; the 25th byte holds the terminator.
  std::snprintf(spin, sizeof spin, "%024llx", 0xabc000ULL + static_cast<unsigned long long>(index));
  record.spinId = spin;
  record.before = 50'000;
  record.cost = 200;
  record.payout = index % 5 == 0 ? 1'000 : 0;
  record.after = record.before - record.cost + record.payout;
  record.net = record.payout - record.cost;
  record.settledAt = settledAt;
  record.startedAt = settledAt - 2'000;
  return record;
}

// A profile folder with both slot ledgers at their caps.
struct FullProfile {
  FullProfile() {
    // The process id keeps concurrent runs apart, and remove_all clears what a run that stopped
    // early left behind.
    root = std::filesystem::temp_directory_path() / ("jix-strategy-context-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto folder = root / "members" / kKey;
    std::filesystem::create_directories(folder);

    std::vector<slots::RsgRecordedRound> history;
    for (std::size_t i = 0; i < slots::RsgRoundStore::kMaxRecords; ++i) {
      // Records sit one millisecond apart, oldest first, all about 27.8 hours before kNow.
      history.push_back(rsgRecord("R" + std::to_string(i), kNow - 100'000'000 + static_cast<std::int64_t>(i)));
    }
    std::vector<slots::RsgIncompleteRound> journal;
    for (std::size_t i = 0; i < slots::RsgRoundStore::kMaxUnresolved; ++i) {
      // Journal entries lie earlier still, 200,000,000 ms before kNow, each flagged for review.
      const std::int64_t at = kNow - 200'000'000 + static_cast<std::int64_t>(i);
      journal.push_back({.game = "PowerOfThor",
                         .version = "4.0.3",
                         .cost = 1.0,
                         .startedAt = at,
                         .serial = "J" + std::to_string(i),
                         .review = true,
                         .observedAt = at,
                         .reason = "ambiguous"});
    }
    // The state file and the records file are written from the same history.
    std::ofstream(folder / slots::RsgRoundStore::kStateFile)
        << slots::encodeRsgHistory(history, 0, std::nullopt, journal, {});
    std::ofstream(folder / slots::RsgRoundStore::kRecordsFile) << slots::encodeRsgRecords(history, 0);

    slots::SlotHistoryFile companion;
    // The first companion record lies 29 days before kNow; the rest follow 3,000,000 ms (50
    // minutes) apart, each 7 ms past the step.
    const std::int64_t first = kNow - 29LL * 86'400'000;
    for (std::size_t i = 0; i < slots::GameCompanionStore::kMaxRecords; ++i) {
      const auto index = static_cast<std::int64_t>(i);
      companion.records.push_back(atgRecord(index, first + index * 3'000'000 + 7));
    }
    for (std::size_t i = 0; i < slots::GameCompanionStore::kMaxUnresolved; ++i) {
      slots::SlotIncompleteRound round;
      round.game = "golden-seth";
      round.version = slots::GameCompanionStore::profiles().at("golden-seth").version;
      round.room = "77";
      round.cost = 2.0;
      // Held rounds start before the first record, one millisecond apart, and are observed 500 ms
      // after they start.
      round.startedAt = first - 2'000'000 + static_cast<std::int64_t>(i);
      char spin[25];
      std::snprintf(spin, sizeof spin, "%024llx", 0xdef000ULL + static_cast<unsigned long long>(i));
      round.spinId = spin;
      round.review = true;
      round.observedAt = *round.startedAt + 500;
      round.reason = "ambiguous";
      companion.unresolved.push_back(round);
    }
    std::ofstream(folder / slots::SlotLedgerFolder::kStateName) << companion.encode();
    std::ofstream(folder / slots::SlotLedgerFolder::kRoundsName) << slots::encodeRecordList(companion.records);
  }
  // Removes the whole tree; copying is deleted so two objects never own and remove the same
  // folder.
  ~FullProfile() { std::filesystem::remove_all(root); }
  FullProfile(const FullProfile&) = delete;
  FullProfile& operator=(const FullProfile&) = delete;
  std::filesystem::path root;
};

// Both slot ledgers opened on the full profile.
struct Ledgers {
  // Each store opens the member and its saves are waited for, so loading and writing do not fall
  // inside a measurement.
  Ledgers() {
    rsg.switchMember(kKey, std::nullopt);
    rsg.flushSaves();
    companion.switchMember(kKey, std::nullopt);
    companion.flushSaves();
  }

  // One settled spin reported to the RSG ledger. Its save is waited for, so the writer does not
  // run beside the measured part.
  bool spin() {
    // Two seconds per spin keeps each settlement later than the last, and the serials N0, N1, …
    // are new each time.
    clock.advanceMs(2'000);
    const bool taken = rsg.receive(rsgReport("N" + std::to_string(spins++), clock.nowMs()), kRsgOrigin,
                                   jix::platform::Url::parse(kRsgFrame), kNonce)
                           .accepted();
    rsg.flushSaves();
    return taken;
  }

  // A companion packet of the ATG game on machine 77 with no new record, as most are.
  bool companionPacket() {
    // One second per packet, as the reader reports.
    clock.advanceMs(1'000);
    const json::Value body{{"channel", "jix:mobile-readonly"},
                           {"nonce", kNonce},
                           {"frameID", "reader1"},
                           {"game", "golden-seth"},
                           {"version", slots::GameCompanionStore::profiles().at("golden-seth").version},
                           {"state", "ready"},
                           {"current",
                            {{"balance", 100.0},
                             {"stake", 2.0},
                             {"displayWin", 0.0},
                             {"room", "77"},
                             {"spinId", ""},
                             {"freeActive", false},
                             {"spinStatus", "idle"},
                             {"autoActive", false}}},
                           {"totals", {{"count", 0}, {"cost", 0.0}, {"payout", 0.0}, {"net", 0.0}}},
                           {"records", json::Value::array()},
                           {"checkedAt", clock.nowMs()}};
    // The packet has no records and an empty spinId, so the companion ledger gains nothing from
    // it.
    return companion.receive(body, kAtgOrigin, kNonce).accepted();
  }

  // Both context helpers pass the same feeds and differ only in the game; the cache belongs to the
  // caller, so its lifetime decides whether converted rounds carry over between calls.
  [[nodiscard]] std::optional<strategy::JixStrategyContext> atgContext(strategy::JixStrategyRoundCache& cache) const {
    return strategy::JixStrategyContextFactory::make(strategy::JixStrategyGame::seth2, clock.nowMs(),
                                                     strategy::CompanionStoreFeed(companion), ThorDisplay(),
                                                     NoBaccarat(), strategy::RsgStoreFeed(rsg), cache);
  }

  [[nodiscard]] std::optional<strategy::JixStrategyContext> rsgContext(strategy::JixStrategyRoundCache& cache) const {
    return strategy::JixStrategyContextFactory::make(strategy::JixStrategyGame::thor1, clock.nowMs(),
                                                     strategy::CompanionStoreFeed(companion), ThorDisplay(),
                                                     NoBaccarat(), strategy::RsgStoreFeed(rsg), cache);
  }

  // Declared before the clock, scheduler and stores, so the folder exists when they are built from
  // profile.root; members are destroyed in reverse order, so the stores go before the folder is
  // removed.
  FullProfile profile;
  slots::RsgSourcePolicy rules{
      slots::RsgSourcePolicy::Config{R"(^https://rsg-web[0-9]{2}\.rsg\.example$)", "rsg-res", {}}};
  // Declared before the scheduler and the stores, which are built on it.
  jix::platform::FakeClock clock{kNow};
  jix::platform::ManualScheduler scheduler{clock};
  slots::RsgRoundStore rsg{rules, clock, scheduler, profile.root.string()};
  slots::GameCompanionStore companion{clock, scheduler, profile.root.string(), {{"golden-seth", kAtgOrigin}}};
  int spins = 0;
};

void RsgContextAfterOneSpin(benchmark::State& state) {
  // One spin and one context before timing fill the cache, so the loop measures only the added
  // spin.
  Ledgers ledgers;
  strategy::JixStrategyRoundCache cache;
  if (!ledgers.spin() || !ledgers.rsgContext(cache)) {
    state.SkipWithError("the RSG ledger did not take the spin");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // The spin and its full save run while timing is paused.
    const bool taken = ledgers.spin();
    // The ledger rebuilds its review scopes after each report, whoever asks first; that is its
    // own cost, measured with the ledger.
    (void)ledgers.rsg.reviewScopeChanges("PowerOfThor");
    state.ResumeTiming();
    const auto context = ledgers.rsgContext(cache);
    // The count stays at kMaxRecords because, at the cap, the new spin replaces the oldest record.
    if (!taken || !context || context->rounds.size() != slots::RsgRoundStore::kMaxRecords) {
      state.SkipWithError("the spin was not in the context");
      break;
    }
  }
}
// Each spin waits for a save of the whole ledger outside the measured part: a few dozen are enough.
BENCHMARK(RsgContextAfterOneSpin)->Unit(benchmark::kMicrosecond)->Iterations(30);

void RsgContextWhole(benchmark::State& state) {
  // The ledger gets one spin, and its review scopes are rebuilt before timing, so the loop times
  // only the conversion.
  Ledgers ledgers;
  if (!ledgers.spin()) {
    state.SkipWithError("the RSG ledger did not take the spin");
    return;
  }
  (void)ledgers.rsg.reviewScopeChanges("PowerOfThor");
  for (auto _ : state) {
    // A new cache on each iteration forces the whole conversion.
    strategy::JixStrategyRoundCache cache;
    benchmark::DoNotOptimize(ledgers.rsgContext(cache));
  }
}
// Ten iterations, since each one converts the full ledger.
BENCHMARK(RsgContextWhole)->Unit(benchmark::kMillisecond)->Iterations(10);

void AtgContextPerMessage(benchmark::State& state) {
  Ledgers ledgers;
  // The first packet and context fill the cache before timing.
  strategy::JixStrategyRoundCache cache;
  if (!ledgers.companionPacket() || !ledgers.atgContext(cache)) {
    state.SkipWithError("the companion ledger did not take the packet");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Taking the packet is kept out of the measurement; only building the context is timed.
    const bool taken = ledgers.companionPacket();
    state.ResumeTiming();
    const auto context = ledgers.atgContext(cache);
    // The context still carries all kMaxRecords companion records, as no packet adds or drops one.
    if (!taken || !context || context->rounds.size() != slots::GameCompanionStore::kMaxRecords) {
      state.SkipWithError("the ledger's records were not in the context");
      break;
    }
  }
}
// Two hundred messages, each taken while timing is paused.
BENCHMARK(AtgContextPerMessage)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
