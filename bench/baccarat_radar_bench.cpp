// Cost of building the multi-table radar page for 64 live tables: the filters, the ranking, the
// priority choice and every card's texts. The panel builds it once a second while the radar is
// shown, so it has to stay far below a frame's budget (target: 1 ms). The tables' roads come
// either from the H5 client or, for a DG source that publishes none, from the recorded rounds of
// a full history.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "baccarat/pages/baccarat_dock_content_model.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "baccarat_bench_messages.hpp"
#include "platform/defaults.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace {

using jix::baccarat::BaccaratDockContentModel;
using jix::baccarat::BaccaratStore;
using jix::baccarat::T9BaccaratResult;
namespace json = jix::platform::json;

constexpr std::int64_t kNow = jix::bench::kBaccaratNow;
const std::string kOrigin = "https://t9-h5.example";
const std::string kFrame = kOrigin + "/";
const std::string kDGOrigin = "https://dg.example";
const std::string kDGFrame = kDGOrigin + "/ddnewpc/index.html";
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

// A DG lobby of 64 tables whose reader publishes no road, so every road is read from the records:
// 64 dealt rounds per table, the store's full 4,096, the clock moving a millisecond per message.
bool fillRecordedLobby(jix::platform::FakeClock& clock, BaccaratStore& store) {
  const auto dg = [&](const std::string& kind) {
    json::Value body = jix::bench::baccaratMessage(kNonce, kind);
    body["provider"] = "DG";
    body["checkedAt"] = clock.nowMs();
    return body;
  };
  const auto post = [&](const json::Value& body) {
    clock.advanceMs(1);
    return store.receive(body, kDGOrigin, kDGFrame, kNonce, jix::platform::web::FrameRef{});
  };
  const T9BaccaratResult banker{{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"};
  const T9BaccaratResult player{{"C4", "C5"}, {"C2", "C3"}, 9, 5, "player"};
  bool taken = post(dg("presence"));
  for (int round = 0; round < 64 && taken; ++round) {
    for (std::int64_t table = 1; table <= 64 && taken; ++table) {
      json::Value body = dg("table");
      body["tableId"] = table;
      body["activeTableId"] = 7;
      body["roundId"] = "202401010000R" + std::to_string(round * 100 + table);
      body["gameStatus"] = 107;
      body["result"] = json::Value::parse(((round + table) % 3 == 0 ? player : banker).toJson().dump());
      taken = post(body);
    }
  }
  json::Value beat = jix::bench::baccaratHeartbeat(kNonce);
  beat["provider"] = "DG";
  beat["checkedAt"] = beat["lastMessageAt"] = clock.nowMs() + 1;
  return taken && post(beat) && store.records().size() == BaccaratStore::kMaxRecords;
}

void RadarPageForSixtyFourTables(benchmark::State& state) {
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  jix::platform::MemoryDefaults defaults;
  BaccaratStore store(clock, scheduler, origins(), "/nonexistent", {});
  const bool recorded = state.range(0) == 2;
  if (!(recorded ? fillRecordedLobby(clock, store) : fillLobby(store))) {
    state.SkipWithError("a lobby message was refused");
    return;
  }
  BaccaratDockContentModel panel(store, defaults, clock, {});
  const bool everyCard = state.range(0) != 0;
  if (recorded && store.observedRounds(1).size() != 64) {
    state.SkipWithError("the roads do not come from the records");
    return;
  }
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
// 0: the priority list (three cards); 1: every table's card; 2: every table's card, the roads
// read from 4,096 records.
BENCHMARK(RadarPageForSixtyFourTables)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
