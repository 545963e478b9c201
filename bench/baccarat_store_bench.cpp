// Cost of the live-baccarat store's two hot paths: taking one "table" event of the lobby through
// every check and the merge (no disk: the store runs without a profile), and writing a full round
// history of 4,096 records under the profile lock with the file and directory synced.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baccarat/store/baccarat_store.hpp"
#include "baccarat_bench_messages.hpp"
#include "platform/manual_scheduler.hpp"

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
}

void TableEventIntake(benchmark::State& state) {
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  BaccaratStore store(clock, scheduler, origins(), "/nonexistent", {});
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
BENCHMARK(TableEventIntake);

void SaveFullHistory(benchmark::State& state) {
  char pattern[] = "/tmp/jix-store-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::filesystem::path root(made);
  const std::string key = "0123456789abcdef01234567";
  {
    const T9BaccaratResult result{{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"};
    std::vector<T9BaccaratRound> records;
    for (int i = 0; i < 4'096; ++i)
      records.push_back({1 + i % 64, std::to_string(10'000 + i), result, kNow - 4'096 + i});
    const auto directory = root / "members" / key;
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "t9-public-production-v1.json")
        << T9BaccaratHistory{1, kOrigin, records, {}, false}.toJson().dump();
  }
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  BaccaratStore store(clock, scheduler, origins(), root.string(), {});
  if (!store.switchMember(key, std::nullopt) || store.records().size() != 4'096) {
    state.SkipWithError("history not loaded");
  } else {
    for (auto _ : state) {
      if (!store.retryHistorySave()) {
        state.SkipWithError("save failed");
        break;
      }
    }
    state.counters["fileBytes"] =
        static_cast<double>(std::filesystem::file_size(root / "members" / key / "t9-public-production-v1.json"));
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(SaveFullHistory)->Unit(benchmark::kMillisecond);

}  // namespace
