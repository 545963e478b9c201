// Cost of what the room scout panel reads on every redraw and on every one-second tick: the
// filtered, sorted room list and the texts beside it, over a scan of 10,000 detailed rooms (the
// largest scan the intake takes). The target is a millisecond per read.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "slots/store/room_scout_store.hpp"
#include "support/fakes/fake_clock.hpp"

namespace {

namespace json = jix::platform::json;
using jix::slots::RoomScoutStore;
using jix::slots::RoomScoutVerdict;
using jix::slots::ScoutPeriod;
using jix::slots::ScoutSort;

constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr int kRooms = 10'000;
const std::string kNonce(48, 'a');
const std::string kOrigin = "https://slot-three.example";

json::Value event(const std::string& kind) {
  return {{"channel", "jix:mobile-rooms"}, {"nonce", kNonce}, {"frameID", "scan1"}, {"game", "sl2602"},
          {"version", "v0.0.63"},          {"kind", kind},    {"checkedAt", kNow}};
}

// A provider labels its rolling window in a few ways; some rooms report a calendar month instead.
json::Value period(int room) {
  static const char* const kLabels[] = {"近30天", "Last 30 Days", "最近 30 日 平均", "past 30 days"};
  if (room % 7 == 0) return {{"kind", "calendar-month"}, {"label", "本月"}, {"source", "visible-provider-label"}};
  return {{"kind", "rolling-days"}, {"days", 30}, {"label", kLabels[room % 4]}, {"source", "visible-provider-label"}};
}

void take(RoomScoutStore& store, const json::Value& body) {
  if (store.receiveRoomEvent(body, kOrigin, kNonce) != RoomScoutVerdict::accepted) std::abort();
}

// A scan of kRooms rooms, catalogued and each detailed, with rates spread over 80 to 110 percent
// and many ties, so the sort meets its tie-break.
void fill(RoomScoutStore& store) {
  auto scan = event("room-scan");
  scan.update({{"id", "s1"},
               {"state", "scanning"},
               {"total", kRooms},
               {"read", 0},
               {"failed", 0},
               {"catalogued", 0},
               {"catalogueComplete", false}});
  take(store, scan);
  for (int offset = 0; offset < kRooms; offset += 50) {
    std::vector<std::string> numbers;
    for (int room = offset; room < offset + 50; ++room) numbers.push_back(std::to_string(room + 1));
    auto page = event("room-catalogue");
    page.update(
        {{"id", "s1"}, {"total", kRooms}, {"offset", offset}, {"numbers", numbers}, {"done", offset + 50 == kRooms}});
    take(store, page);
  }
  for (int room = 1; room <= kRooms; ++room) {
    auto detail = event("room-detail");
    const double bet = 1'000 + (room % 97) * 10;
    detail.update({{"scanId", "s1"},
                   {"number", std::to_string(room)},
                   {"source", "authenticated-room-status"},
                   {"today", {{"bet", bet}, {"win", bet * 0.9}}},
                   {"month", {{"bet", bet}, {"win", bet * (0.8 + (room % 31) / 100.0)}}},
                   {"monthPeriod", period(room)}});
    take(store, detail);
  }
}

void Filtered(benchmark::State& state) {
  jix::platform::FakeClock clock(kNow);
  RoomScoutStore store(clock, {{{"sl2602", kOrigin}}, "https://thor.example", "^https://rsg[0-9]{2}\\.example$"});
  fill(store);
  store.setPeriod(static_cast<ScoutPeriod>(state.range(0)));
  store.setSort(static_cast<ScoutSort>(state.range(1)));
  store.setMinimumReturn("85");
  std::size_t listed = 0;
  for (auto _ : state) {
    // A millisecond later the list is derived afresh: this measures the pass, not the cache.
    clock.advanceMs(1);
    const auto list = store.filtered();
    listed = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(Filtered)
    ->ArgNames({"period", "sort"})
    ->Args({static_cast<int>(ScoutPeriod::rolling30), static_cast<int>(ScoutSort::low)})
    ->Args({static_cast<int>(ScoutPeriod::provider), static_cast<int>(ScoutSort::high)})
    ->Args({static_cast<int>(ScoutPeriod::today), static_cast<int>(ScoutSort::volume)})
    ->Unit(benchmark::kMicrosecond);

// One tick of the panel: the clock refresh, then the list and every text it shows, and the list
// read a second time as a redraw does.
void PanelTick(benchmark::State& state) {
  jix::platform::FakeClock clock(kNow);
  RoomScoutStore store(clock, {{{"sl2602", kOrigin}}, "https://thor.example", "^https://rsg[0-9]{2}\\.example$"});
  fill(store);
  for (auto _ : state) {
    store.refreshClock();
    const auto list = store.filtered();
    benchmark::DoNotOptimize(list.data());
    benchmark::DoNotOptimize(store.filtered().data());
    benchmark::DoNotOptimize(store.coverage());
    benchmark::DoNotOptimize(store.statusText());
    benchmark::DoNotOptimize(store.emptyText());
  }
}
BENCHMARK(PanelTick)->Unit(benchmark::kMicrosecond);

}  // namespace
