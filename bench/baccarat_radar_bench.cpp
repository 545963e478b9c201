// Cost of building the multi-table radar page for 64 live tables: the filters, the ranking, the
// priority choice and every card's texts. The panel builds it once a second while the radar is
// shown, so it has to stay far below a frame's budget (target: 1 ms).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "baccarat/panels/baccarat_dock_content_model.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "baccarat_bench_messages.hpp"
#include "platform/defaults.hpp"
#include "platform/manual_scheduler.hpp"

namespace {

using jix::baccarat::BaccaratDockContentModel;
using jix::baccarat::BaccaratStore;
namespace json = jix::platform::json;

constexpr std::int64_t kNow = jix::bench::kBaccaratNow;
const std::string kOrigin = "https://t9-h5.example";
const std::string kFrame = kOrigin + "/";
const std::string kNonce(48, 'a');

jix::platform::BaccaratOrigins origins() {
  return {"https://t9.example",  "https://t9-test.example", kOrigin,
          "https://dg.example",  "https://dg-m.example",    "https://dg-cdn.example",
          "https://mt1.example", "https://mt2.example"};
}

bool send(BaccaratStore& store, json::Value body) {
  body["h5"] = true;
  return store.receive(body, kOrigin, kFrame, kNonce, jix::platform::web::FrameRef{});
}

// An H5 lobby of 64 tables with 60-round roads; about half of them end in a pattern.
bool fillLobby(BaccaratStore& store) {
  bool taken = send(store, jix::bench::baccaratMessage(kNonce, "presence")) &&
               send(store, jix::bench::baccaratHeartbeat(kNonce));
  for (std::int64_t table = 1; table <= 64 && taken; ++table) {
    json::Value body = jix::bench::baccaratMessage(kNonce, "table");
    body["tableId"] = table;
    body["activeTableId"] = 7;
    body["roundId"] = std::to_string(202'401'010'000 + table);
    body["gameStatus"] = table % 5 == 0 ? 103 : 101;
    body["roadStatus"] = "valid";
    std::vector<std::string> road;
    for (int i = 0; i < 60; ++i) {
      const bool tail = i >= 60 - (table % 8);
      road.emplace_back(tail ? (table % 2 == 0 ? "banker" : (i % 2 == 0 ? "player" : "banker"))
                             : ((i * 7 + table) % 5 == 0 ? "tie" : (i % 3 == 0 ? "player" : "banker")));
    }
    body["road"] = road;
    taken = send(store, body);
  }
  return taken;
}

void RadarPageForSixtyFourTables(benchmark::State& state) {
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  jix::platform::MemoryDefaults defaults;
  BaccaratStore store(clock, scheduler, origins(), "/nonexistent", {});
  if (!fillLobby(store)) {
    state.SkipWithError("a lobby message was refused");
    return;
  }
  BaccaratDockContentModel panel(store, defaults, clock, {});
  const bool everyCard = state.range(0) != 0;
  if (everyCard) panel.toggleShowAllTables();
  std::size_t cards = 0;
  for (auto _ : state) {
    auto page = panel.radarPage();
    cards = page.cards.size();
    benchmark::DoNotOptimize(page);
  }
  state.counters["cards"] = static_cast<double>(cards);
  state.counters["tables"] = static_cast<double>(store.visibleTables().size());
}
// 0: the priority list (three cards); 1: every table's card.
BENCHMARK(RadarPageForSixtyFourTables)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
