// Cost of the RSG ledger's two recurring paths at its caps: a settled spin merged into a history
// of 50,000 records and saved (both files encoded and written through the atomic replace with
// file and directory fsync), and the verified 30-day view that the dock rebuilds every second
// over 50,000 records and 10,000 journal entries.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace {

using jix::slots::RsgIncompleteRound;
using jix::slots::RsgRecordedRound;
using jix::slots::RsgRoundStore;
using jix::slots::RsgSourcePolicy;
namespace json = jix::platform::json;

constexpr std::int64_t kNow = 1'800'000'000'000;
const std::string kOrigin = "https://rsg-web07.rsg.example";
const std::string kFrame = kOrigin + "/Web/SlotGame5?dir=PowerOfThor";
const std::string kNonce(48, 'a');
const std::string kKey = "0123456789abcdef01234567";

RsgSourcePolicy policy() {
  return RsgSourcePolicy(RsgSourcePolicy::Config{R"(^https://rsg-web[0-9]{2}\.rsg\.example$)", "rsg-res", {}});
}

RsgRecordedRound record(const std::string& serial, std::int64_t settledAt) {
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

// A profile folder holding `records` settled rounds and `journal` unresolved entries.
struct Profile {
  explicit Profile(int records, int journal) {
    root = std::filesystem::temp_directory_path() / ("jix-rsg-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto folder = root / "members" / kKey;
    std::filesystem::create_directories(folder);
    std::vector<RsgRecordedRound> history;
    for (int i = 0; i < records; ++i) history.push_back(record("R" + std::to_string(i), kNow - 100'000'000 + i));
    std::vector<RsgIncompleteRound> unresolved;
    for (int i = 0; i < journal; ++i) {
      unresolved.push_back({.game = "PowerOfThor",
                            .version = "4.0.3",
                            .cost = 1.0,
                            .startedAt = kNow - 200'000'000 + i,
                            .serial = "J" + std::to_string(i),
                            .review = true,
                            .observedAt = kNow - 200'000'000 + i,
                            .reason = "ambiguous"});
    }
    std::ofstream(folder / RsgRoundStore::kStateFile)
        << jix::slots::encodeRsgHistory(history, 0, std::nullopt, unresolved, {});
    std::ofstream(folder / RsgRoundStore::kRecordsFile) << jix::slots::encodeRsgRecords(history, 0);
  }
  ~Profile() { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

// The ledger switched to a profile folder of that size.
struct Ledger {
  Ledger(int records, int journal) : profile(records, journal), store(rules, clock, scheduler, profile.root.string()) {
    store.switchMember(kKey, std::nullopt);
  }
  Profile profile;
  RsgSourcePolicy rules = policy();
  jix::platform::FakeClock clock{kNow};
  jix::platform::ManualScheduler scheduler{clock};
  RsgRoundStore store;
};

json::Value report(const std::string& serial, std::int64_t now) {
  const auto settled = record(serial, now);
  std::string encoded;
  settled.appendJson(encoded);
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

// `flush`: also wait for the writer, so the time is the whole save (encode, both files written
// and fsynced); without it, the time is what the main thread spends on the report.
void settledSpinAt50000Records(benchmark::State& state, bool flush) {
  Ledger ledger(50'000, 0);
  auto& [profile, rules, clock, scheduler, store] = ledger;
  const auto frame = jix::platform::Url::parse(kFrame);
  int spin = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store.flushSaves();
    clock.advanceMs(10);
    const auto body = report("N" + std::to_string(spin++), clock.nowMs());
    state.ResumeTiming();
    if (!store.receive(body, kOrigin, frame, kNonce)) {
      state.SkipWithError("the spin was refused");
      break;
    }
    if (flush) store.flushSaves();
  }
  store.flushSaves();
  if (store.saveFailed()) state.SkipWithError("the spin was not saved");
}

// A profile of a full season opened: what the main thread spends in the switch itself, and the
// whole load until the history is in place (read and decoded on the writer). Each iteration also
// loads a full season outside the timed part, so a few iterations are run.
void profileLoadAt50000Records(benchmark::State& state, bool untilReady) {
  Profile profile(50'000, 0);
  const auto rules = policy();
  jix::platform::FakeClock clock{kNow};
  jix::platform::ManualScheduler scheduler{clock};
  RsgRoundStore store(rules, clock, scheduler, profile.root.string());
  const std::string other = "abcdefabcdefabcdefabcdef";
  for (auto _ : state) {
    state.PauseTiming();
    store.switchMember(other, std::nullopt);
    store.flushSaves();
    (void)scheduler.runUntilIdle();
    state.ResumeTiming();
    store.switchMember(kKey, std::nullopt);
    if (untilReady) store.flushSaves();
    state.PauseTiming();
    store.flushSaves();
    if (store.records().size() != 50'000) state.SkipWithError("the profile did not load");
    state.ResumeTiming();
  }
}

void BM_ProfileLoadAt50000RecordsOnTheMainThread(benchmark::State& state) { profileLoadAt50000Records(state, false); }
BENCHMARK(BM_ProfileLoadAt50000RecordsOnTheMainThread)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProfileLoadAt50000RecordsUntilReady(benchmark::State& state) { profileLoadAt50000Records(state, true); }
BENCHMARK(BM_ProfileLoadAt50000RecordsUntilReady)->Unit(benchmark::kMillisecond)->Iterations(5);

// The refresh of a reader while a spin is held: the held entry moves into the journal, which is
// saved on the ledger's writer before the refresh may go on; the time is that save's, to its end.
void BM_ReleaseSaveAt50000Records(benchmark::State& state) {
  Ledger ledger(50'000, 0);
  auto& [profile, rules, clock, scheduler, store] = ledger;
  const auto frame = jix::platform::Url::parse(kFrame);
  for (auto _ : state) {
    state.PauseTiming();
    store.flushSaves();
    clock.advanceMs(10);
    auto body = report("R" + std::to_string(clock.nowMs()), clock.nowMs());
    body["phase"] = "review";
    body["records"] = json::Value::array();
    if (!store.receive(body, kOrigin, frame, kNonce) || !store.reviewGame()) {
      state.SkipWithError("no spin was held");
      break;
    }
    store.flushSaves();
    state.ResumeTiming();
    std::optional<jix::slots::RsgRefreshPreparation> answer;
    store.prepareReaderRefresh([&](jix::slots::RsgRefreshPreparation result) { answer = result; });
    // The save runs on the ledger's writer; the refresh may go on once it has ended.
    store.flushSaves();
    if (!answer || !*answer) {
      state.SkipWithError("the held spin did not move");
      break;
    }
  }
}
BENCHMARK(BM_ReleaseSaveAt50000Records)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SettledSpinAt50000RecordsOnTheMainThread(benchmark::State& state) { settledSpinAt50000Records(state, false); }
BENCHMARK(BM_SettledSpinAt50000RecordsOnTheMainThread)->Unit(benchmark::kMillisecond);

void BM_SettledSpinAt50000RecordsSaved(benchmark::State& state) { settledSpinAt50000Records(state, true); }
BENCHMARK(BM_SettledSpinAt50000RecordsSaved)->Unit(benchmark::kMillisecond);

void BM_VerifiedRecent30At50000RecordsAnd10000Entries(benchmark::State& state) {
  Ledger ledger(50'000, 10'000);
  auto& [profile, rules, clock, scheduler, store] = ledger;
  for (auto _ : state) {
    clock.advanceMs(1'000);
    benchmark::DoNotOptimize(store.verifiedRecent30("PowerOfThor"));
  }
}
BENCHMARK(BM_VerifiedRecent30At50000RecordsAnd10000Entries)->Unit(benchmark::kMillisecond);

// The same after every operation of the ledger (a reset of the connection here), which rebuilds
// the review scope from the journal and the verified list from the records.
void BM_VerifiedRecent30AfterAChange(benchmark::State& state) {
  Ledger ledger(50'000, 10'000);
  auto& [profile, rules, clock, scheduler, store] = ledger;
  for (auto _ : state) {
    clock.advanceMs(1'000);
    store.resetConnection();
    benchmark::DoNotOptimize(store.verifiedRecent30("PowerOfThor"));
  }
}
BENCHMARK(BM_VerifiedRecent30AfterAChange)->Unit(benchmark::kMillisecond);

}  // namespace
