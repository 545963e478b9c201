// Cost of the live-baccarat store's hot paths: taking one "table" event of the lobby through every
// check and the merge, without a profile and with a profile whose round history is full (4,096
// records, which the guide settles its hints against after every table event), recording a round
// into that full history (the main thread's share: the write itself happens on the store's writer
// thread), writing that full history under the profile lock with the file and directory synced, and
// switching to the profile of that history (the main thread's share, the history being read on the
// writer, and the whole load until its records are taken; and the main thread's share with the
// guide journal, still read there, at its cap).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baccarat/store/baccarat_guide_journal.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "baccarat_bench_messages.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace {

using jix::baccarat::BaccaratStore;
using jix::baccarat::T9BaccaratHistory;
using jix::baccarat::T9BaccaratResult;
using jix::baccarat::T9BaccaratRound;
namespace json = jix::platform::json;

constexpr std::int64_t kNow = jix::bench::kBaccaratNow;
const std::string kOrigin = "https://t9.example";
const std::string kFrame = kOrigin + "/VideoBaccarat/index.html";
const std::string kNonce(48, 'a');

jix::platform::BaccaratOrigins origins() {
  return {kOrigin,
          "https://t9-test.example",
          "https://t9-h5.example",
          "https://dg.example",
          "https://dg-m.example",
          "https://dg-cdn.example",
          "https://mt1.example",
          "https://mt2.example"};
}

json::Value tableEvent(std::int64_t table) { return jix::bench::baccaratTableEvent(kNonce, table); }

void connect(BaccaratStore& store) {
  store.receive(jix::bench::baccaratMessage(kNonce, "presence"), kOrigin, kFrame, kNonce,
                jix::platform::web::FrameRef{});
  store.receive(jix::bench::baccaratHeartbeat(kNonce), kOrigin, kFrame, kNonce, jix::platform::web::FrameRef{});
  // A new reader has its origin's history read on the writer; the events are timed after it.
  store.flushHistoryWrites();
}

// Connects the store's reader and takes the lobby's 64 table events in turn, one per iteration.
void takeLobbyEvents(benchmark::State& state, BaccaratStore& store) {
  connect(store);
  std::vector<json::Value> events;
  for (std::int64_t table = 1; table <= 64; ++table) events.push_back(tableEvent(table));
  std::size_t next = 0;
  std::int64_t accepted = 0;
  for (auto _ : state) {
    accepted += store.receive(events[next], kOrigin, kFrame, kNonce, jix::platform::web::FrameRef{}) ? 1 : 0;
    next = (next + 1) % events.size();
  }
  if (accepted != static_cast<std::int64_t>(state.iterations())) state.SkipWithError("an event was refused");
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] = static_cast<double>(json::canonical(events[0]).size());
}

void TableEventIntake(benchmark::State& state) {
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  BaccaratStore store(clock, scheduler, origins(), "/nonexistent", {});
  takeLobbyEvents(state, store);
}
BENCHMARK(TableEventIntake);

// A temporary profile directory whose round history holds the full 4,096 records; removed by the
// destructor.
class FullHistoryProfile {
 public:
  static constexpr const char* kKey = "0123456789abcdef01234567";

  FullHistoryProfile() {
    char pattern[] = "/tmp/jix-store-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) return;
    root_ = made;
    const T9BaccaratResult result{{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"};
    std::vector<T9BaccaratRound> records;
    for (int i = 0; i < 4'096; ++i)
      records.push_back({1 + i % 64, std::to_string(10'000 + i), result, kNow - 4'096 + i});
    std::filesystem::create_directories(directory());
    std::ofstream(historyPath()) << T9BaccaratHistory{1, kOrigin, records, {}, false}.toJson().dump();
  }
  ~FullHistoryProfile() {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  FullHistoryProfile(const FullHistoryProfile&) = delete;
  FullHistoryProfile& operator=(const FullHistoryProfile&) = delete;

  // Adds the guide journal of the same origin at its cap of 1,000 settled hints.
  [[nodiscard]] bool addFullGuide() const {
    jix::baccarat::BaccaratGuideJournal journal;
    for (int i = 0; i < static_cast<int>(jix::baccarat::BaccaratGuideJournal::kMaxEntries); ++i) {
      jix::baccarat::BaccaratGuideEntry entry;
      entry.tableID = 1 + i % 64;
      entry.roundID = std::to_string(10'000 + i);
      entry.strategy = "banker";
      entry.side = "banker";
      entry.reason = "連續莊家三局，依計畫跟莊";
      entry.lockedAt = kNow - 4'096 + i;
      entry.sourceAt = entry.lockedAt - 100;
      entry.stakeCents = 10'000;
      entry.winner = "banker";
      entry.settledAt = entry.lockedAt + 1;
      journal.entries.push_back(entry);
    }
    if (!journal.valid()) return false;
    std::ofstream(directory() / "guide-t9-public-production-v1.json") << journal.encode();
    return true;
  }

  [[nodiscard]] bool made() const { return !root_.empty(); }
  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] std::filesystem::path directory() const { return root_ / "members" / kKey; }
  [[nodiscard]] std::filesystem::path historyPath() const { return directory() / "t9-public-production-v1.json"; }

 private:
  std::filesystem::path root_;
};

// Switches the store to the profile and checks that its full history loaded; skips the benchmark
// otherwise.
bool loadFullHistory(benchmark::State& state, const FullHistoryProfile& profile, BaccaratStore& store) {
  if (!profile.made()) {
    state.SkipWithError("no temporary directory");
    return false;
  }
  if (!store.switchMember(FullHistoryProfile::kKey, std::nullopt)) {
    state.SkipWithError("profile not switched");
    return false;
  }
  store.flushHistoryWrites();
  if (store.records().size() != 4'096) {
    state.SkipWithError("history not loaded");
    return false;
  }
  return true;
}

// The same table events with the full round history loaded: what the store does per event beside
// the event itself must not grow with the history.
void TableEventIntakeFullHistory(benchmark::State& state) {
  const FullHistoryProfile profile;
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  BaccaratStore store(clock, scheduler, origins(), profile.root().string(), {});
  if (loadFullHistory(state, profile, store)) takeLobbyEvents(state, store);
}
BENCHMARK(TableEventIntakeFullHistory);

// A final result per iteration, each a new round of one of the 64 tables, into the full history:
// every one changes the records and asks for a write of all 4,096.
void RecordedFinalFullHistory(benchmark::State& state) {
  const FullHistoryProfile profile;
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  BaccaratStore store(clock, scheduler, origins(), profile.root().string(), {});
  if (!loadFullHistory(state, profile, store)) return;
  connect(store);
  const json::Value result =
      json::Value::parse(T9BaccaratResult{{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"}.toJson().dump());
  std::int64_t round = 100'000;
  std::int64_t accepted = 0;
  for (auto _ : state) {
    json::Value body = tableEvent(1 + round % 64);
    body["roundId"] = std::to_string(++round);
    body["gameStatus"] = 107;
    body["result"] = result;
    body.erase("road");
    body.erase("roadStatus");
    accepted += store.receive(body, kOrigin, kFrame, kNonce, jix::platform::web::FrameRef{}) ? 1 : 0;
    scheduler.runPosted();
  }
  store.flushHistoryWrites();
  if (accepted != static_cast<std::int64_t>(state.iterations()) || store.historySaveFailed())
    state.SkipWithError("a final was refused or its write failed");
}
BENCHMARK(RecordedFinalFullHistory)->Unit(benchmark::kMillisecond);

void SaveFullHistory(benchmark::State& state) {
  const FullHistoryProfile profile;
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  BaccaratStore store(clock, scheduler, origins(), profile.root().string(), {});
  if (!loadFullHistory(state, profile, store)) return;
  for (auto _ : state) {
    if (!store.retryHistorySave()) {
      state.SkipWithError("save failed");
      break;
    }
  }
  state.counters["fileBytes"] = static_cast<double>(std::filesystem::file_size(profile.historyPath()));
}
BENCHMARK(SaveFullHistory)->Unit(benchmark::kMillisecond);

// One switch to the profile of the full history per iteration, from no profile. With `waitForLoad`
// false only the main thread's share is timed (the switch, which reads the small journals and
// hands the history's read to the writer); with true, also the wait for that read and the taking
// of its 4,096 records.
void ProfileSwitchFullHistory(benchmark::State& state, bool waitForLoad, bool fullGuide) {
  const FullHistoryProfile profile;
  if (fullGuide && !profile.addFullGuide()) {
    state.SkipWithError("guide journal not valid");
    return;
  }
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  BaccaratStore store(clock, scheduler, origins(), profile.root().string(), {});
  if (!loadFullHistory(state, profile, store)) return;
  for (auto _ : state) {
    if (!store.switchMember(FullHistoryProfile::kKey, std::nullopt)) {
      state.SkipWithError("profile not switched");
      break;
    }
    if (waitForLoad) store.flushHistoryWrites();
    state.PauseTiming();
    store.flushHistoryWrites();
    scheduler.runPosted();
    if (store.records().size() != 4'096 || (fullGuide && store.guideJournal().entries.size() != 1'000)) {
      state.SkipWithError("history or guide not loaded");
    }
    (void)store.switchMember(std::nullopt, std::nullopt);
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(ProfileSwitchFullHistory, mainThread, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProfileSwitchFullHistory, untilLoaded, true, false)->Unit(benchmark::kMillisecond);
// The guide journal is still read on the main thread at the switch: its share at the cap.
BENCHMARK_CAPTURE(ProfileSwitchFullHistory, mainThreadFullGuide, false, true)->Unit(benchmark::kMillisecond);

}  // namespace
