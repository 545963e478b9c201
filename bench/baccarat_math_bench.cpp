#include <benchmark/benchmark.h>

#include <array>

#include "../tests/support/baccarat_card_enumeration.hpp"
#include "baccarat/model/baccarat_math.hpp"

namespace {

constexpr std::array<int, 13> kFullShoe{32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
// A shoe some sixty rounds in, as a followed table reaches it.
constexpr std::array<int, 13> kMidShoe{19, 22, 17, 20, 18, 21, 16, 23, 19, 20, 18, 17, 22};

void fullShoe(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(jix::baccarat::BaccaratMath::exact(kFullShoe));
  }
}
BENCHMARK(fullShoe)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void midShoe(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(jix::baccarat::BaccaratMath::exact(kMidShoe));
  }
}
BENCHMARK(midShoe)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The card-by-card reference, for comparison only.
void fullShoeCardByCard(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(jix::test::BaccaratCardEnumeration::exact(kFullShoe));
  }
}
BENCHMARK(fullShoeCardByCard)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
