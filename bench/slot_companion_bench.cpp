// Cost of the slot companion ledger's hot paths: taking one reader packet through every check and
// the merge (no disk: the store runs without a profile), encoding and atomically writing the
// profile's state file, at a realistic size and at its largest (500 records and 5,000 rounds held
// for review), with the file and the folder synced, opening a full profile, and the review
// questions the pages ask at every tick.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.hpp"
#include "slots/store/game_companion_store.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace {

using jix::slots::GameCompanionStore;
using jix::slots::ReaderRecord;
using jix::slots::SlotHistoryFile;
using jix::slots::SlotIncompleteRound;
using jix::slots::SlotLedgerFolder;
namespace json = jix::platform::json;

constexpr std::int64_t kNow = 1'700'000'000'000;
const std::string kOrigin = "https://slot-three.example";
const std::string kNonce(48, 'a');

std::map<std::string, std::string> origins() {
  return {{"golden-seth", "https://atg.example"}, {"egyptian-mythology", "https://atg.example"}, {"sl2602", kOrigin}};
}

ReaderRecord record(std::int64_t spin) {
  ReaderRecord r;
  r.game = "sl2602";
  r.version = "v0.0.63";
  r.room = "17";
  r.spinId = std::to_string(1'000'000'000 + spin);
  r.before = 1'000'000;
  r.cost = 100;
  r.payout = spin % 7 == 0 ? 2'500 : 0;
  r.after = r.before - r.cost + r.payout;
  r.net = r.payout - r.cost;
  r.startedAt = kNow - 10'000'000 + spin * 1'000;
  r.settledAt = r.startedAt + 800;
  return r;
}

SlotIncompleteRound heldRound(std::int64_t index) {
  SlotIncompleteRound round;
  round.game = "sl2602";
  round.version = "v0.0.63";
  round.room = "17";
  round.cost = 1.0;
  round.startedAt = kNow - 20'000'000 + index;
  round.spinId = std::to_string(2'000'000'000 + index);
  round.review = true;
  round.observedAt = *round.startedAt + 500;
  round.reason = "ambiguous";
  return round;
}

// A "ready" packet read at kNow carrying the 20 records that end at `lastSpin`.
json::Value packet(std::int64_t lastSpin) {
  json::Value records = json::Value::array();
  for (std::int64_t spin = lastSpin - 19; spin <= lastSpin; ++spin) records.push_back(record(spin).toJson());
  return {{"channel", "jix:mobile-readonly"},
          {"nonce", kNonce},
          {"frameID", "frame1"},
          {"game", "sl2602"},
          {"version", "v0.0.63"},
          {"state", "ready"},
          {"current",
           {{"balance", 10000.0},
            {"stake", 1.0},
            {"displayWin", 0.0},
            {"room", "17"},
            {"spinId", ""},
            {"freeActive", false},
            {"spinStatus", "idle"},
            {"autoActive", false}}},
          {"totals", {{"count", 20}, {"cost", 20.0}, {"payout", 25.0}, {"net", 5.0}}},
          {"records", std::move(records)},
          {"checkedAt", kNow}};
}

// The reader repeats the latest spins it saw: every packet carries 20 records the ledger holds.
void PacketIntakeOfKnownRecords(benchmark::State& state) {
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  GameCompanionStore store(clock, scheduler, "/nonexistent", origins());
  const auto body = packet(1'000);
  store.receive(body, kOrigin, kNonce);
  std::int64_t accepted = 0;
  for (auto _ : state) accepted += store.receive(body, kOrigin, kNonce) ? 1 : 0;
  if (accepted != static_cast<std::int64_t>(state.iterations())) state.SkipWithError("a packet was refused");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PacketIntakeOfKnownRecords);

// Each packet brings the next spin into a full ledger of 500, which drops its oldest. Each packet
// is built, untimed, just before it is taken, as the engine bridge parses one just before.
void PacketIntakeWithOneNewRecord(benchmark::State& state) {
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  GameCompanionStore store(clock, scheduler, "/nonexistent", origins());
  for (std::int64_t last = 20; last <= 520; last += 20) store.receive(packet(last), kOrigin, kNonce);
  std::int64_t last = 520;
  json::Value body;
  for (auto _ : state) {
    // The previous packet is freed here too, outside the timing.
    state.PauseTiming();
    body = packet(++last);
    state.ResumeTiming();
    if (!store.receive(body, kOrigin, kNonce)) state.SkipWithError("a packet was refused");
  }
  if (store.records().size() != GameCompanionStore::kMaxRecords) state.SkipWithError("the ledger is not full");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PacketIntakeWithOneNewRecord);

SlotHistoryFile stateFile(std::int64_t held) {
  SlotHistoryFile file;
  for (std::int64_t spin = 1; spin <= 500; ++spin) file.records.push_back(record(spin));
  for (std::int64_t index = 0; index < held; ++index) file.unresolved.push_back(heldRound(index));
  return file;
}

// The store's encoding, which reuses each held round's text from when it was added.
void StateFileEncode(benchmark::State& state) {
  const auto file = stateFile(state.range(0));
  jix::slots::SlotUnresolvedList unresolved;
  unresolved = file.unresolved;
  const std::set<std::string> games;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = jix::slots::encodeState(file.records, file.pending, unresolved, games).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(StateFileEncode)->Arg(10)->Arg(5'000)->Unit(benchmark::kMillisecond);

// What a save costs when the bytes changed: encoding, then the temporary file, its fsync, the
// rename and the folder's fsync.
void StateFileEncodeAndWrite(benchmark::State& state) {
  const auto folderPath = std::filesystem::temp_directory_path() / ("jix-slot-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folderPath);
  SlotLedgerFolder folder(jix::platform::SystemCalls::real());
  if (folder.open({folderPath.string(), ""}) != SlotLedgerFolder::OpenStatus::opened) {
    state.SkipWithError("cannot open the folder");
    return;
  }
  auto file = stateFile(state.range(0));
  jix::slots::SlotUnresolvedList unresolved;
  unresolved = file.unresolved;
  const std::set<std::string> games;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Every round changes the newest record's times, so no write is skipped.
    file.records.back().settledAt += 1;
    file.records.back().startedAt += 1;
    const auto text = jix::slots::encodeState(file.records, file.pending, unresolved, games);
    bytes = text.size();
    if (!folder.write(SlotLedgerFolder::kStateName, text)) state.SkipWithError("write failed");
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  folder.close();
  std::filesystem::remove_all(folderPath);
}
BENCHMARK(StateFileEncodeAndWrite)->Arg(10)->Arg(5'000)->Unit(benchmark::kMillisecond);

// One settled spin as the main thread takes it with a full profile open: the packet's checks and
// merge, a ledger of 500 records that drops its oldest, 5,000 rounds held for review, and the save
// the new record starts. Whatever the store leaves to run after the call returns is waited for
// outside the timing, so each spin meets an idle disk.
void SettledSpinOfAFullProfile(benchmark::State& state) {
  const auto base = std::filesystem::temp_directory_path() / ("jix-slot-spin-bench-" + std::to_string(::getpid()));
  const std::string profileKey(24, 'c');
  const auto folder = base / "members" / profileKey;
  std::filesystem::create_directories(folder);
  {
    auto file = stateFile(5'000);
    std::ofstream(folder / SlotLedgerFolder::kStateName, std::ios::binary) << file.encode();
  }
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  GameCompanionStore store(clock, scheduler, base.string(), origins());
  store.switchMember(profileKey, std::nullopt);
  store.flushSaves();
  if (store.records().size() != GameCompanionStore::kMaxRecords || store.unresolved().size() != 5'000) {
    state.SkipWithError("the profile did not load full");
    return;
  }
  std::int64_t last = 520;
  double longest = 0;
  for (auto _ : state) {
    const auto body = packet(++last);
    const auto start = std::chrono::steady_clock::now();
    const bool accepted = store.receive(body, kOrigin, kNonce).accepted();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!accepted) state.SkipWithError("a packet was refused");
    state.SetIterationTime(took.count());
    longest = std::max(longest, took.count());
    store.flushSaves();
  }
  state.counters["maxMs"] = longest * 1'000;
  if (store.saveFailed()) state.SkipWithError("a save failed");
  store.switchMember(std::nullopt, std::nullopt);
  std::filesystem::remove_all(base);
}
BENCHMARK(SettledSpinOfAFullProfile)->UseManualTime()->Unit(benchmark::kMillisecond);

// A full profile's folder, written once per process and removed at exit.
struct FullProfileFiles {
  FullProfileFiles() {
    base = std::filesystem::temp_directory_path() / ("jix-slot-load-bench-" + std::to_string(::getpid()));
    const auto folder = base / "members" / profileKey;
    std::filesystem::create_directories(folder);
    const auto file = stateFile(5'000);
    std::ofstream(folder / SlotLedgerFolder::kStateName, std::ios::binary) << file.encode();
    std::ofstream(folder / SlotLedgerFolder::kRoundsName, std::ios::binary)
        << jix::slots::encodeRecordList(file.records);
  }
  ~FullProfileFiles() { std::filesystem::remove_all(base); }
  std::filesystem::path base;
  std::string profileKey = std::string(24, 'd');
};

const FullProfileFiles& fullProfileFiles() {
  static const FullProfileFiles files;
  return files;
}

// Opening a full profile: the main thread's share (the switch, then taking the loaded ledger over
// from the scheduler) and the time until the ledger is loaded, the writer's reading included.
void ProfileLoadOfAFullProfile(benchmark::State& state) {
  const auto& files = fullProfileFiles();
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  GameCompanionStore store(clock, scheduler, files.base.string(), origins());
  double mainLongest = 0;
  double loadedTotal = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store.switchMember(files.profileKey, std::nullopt);
    const std::chrono::duration<double> switching = std::chrono::steady_clock::now() - start;
    while (scheduler.pendingPosts() == 0) std::this_thread::yield();
    const auto taking = std::chrono::steady_clock::now();
    scheduler.runPosted();
    const auto end = std::chrono::steady_clock::now();
    const double main = switching.count() + std::chrono::duration<double>(end - taking).count();
    state.SetIterationTime(main);
    mainLongest = std::max(mainLongest, main);
    loadedTotal += std::chrono::duration<double>(end - start).count();
    if (store.loading() || store.unresolved().size() != 5'000) state.SkipWithError("the profile did not load full");
    // The next switch starts from a store without a profile, as start-up does.
    store.switchMember(std::nullopt, std::nullopt);
  }
  state.counters["mainMaxMs"] = mainLongest * 1'000;
  state.counters["untilLoadedMs"] =
      loadedTotal * 1'000 / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(ProfileLoadOfAFullProfile)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the companion dock and the strategy context ask the ledger at each tick and message, with a
// full profile whose 5,000 held rounds are of the game in view. 0: nothing changed since the last
// questions; 1: a spin settled in between (its merge untimed).
void ReviewQuestionsOfAFullProfile(benchmark::State& state) {
  const auto& files = fullProfileFiles();
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  GameCompanionStore store(clock, scheduler, files.base.string(), origins());
  store.switchMember(files.profileKey, std::nullopt);
  store.flushSaves();
  const bool settle = state.range(0) == 1;
  std::int64_t last = 520;
  std::size_t verified = 0;
  for (auto _ : state) {
    if (settle) {
      state.PauseTiming();
      (void)store.receive(packet(++last), kOrigin, kNonce);
      state.ResumeTiming();
    }
    verified = store.verifiedRecords("sl2602", std::string("17")).size();
    benchmark::DoNotOptimize(store.historyNeedsReview("sl2602"));
    benchmark::DoNotOptimize(store.incompleteCount(std::string("sl2602")));
    benchmark::DoNotOptimize(store.incompleteCount(std::nullopt));
  }
  state.counters["verified"] = static_cast<double>(verified);
  store.switchMember(std::nullopt, std::nullopt);
}
// Each settled spin starts a save of the full profile on the writer: a bounded count of them.
BENCHMARK(ReviewQuestionsOfAFullProfile)->Arg(0)->Arg(1)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
