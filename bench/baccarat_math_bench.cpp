#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "../tests/support/baccarat_card_enumeration.hpp"
#include "baccarat/model/baccarat_math.hpp"

// Every allocation of the program is counted, so the benchmark shows that the odds of a shoe
// are computed without touching the heap.
namespace {
std::atomic<long long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
// GCC 12 takes the replaced pair for a mismatch once it inlines them; they do match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace {

constexpr std::array<int, 13> kFullShoe{32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
// A shoe some sixty rounds in, as a followed table reaches it.
constexpr std::array<int, 13> kMidShoe{19, 22, 17, 20, 18, 21, 16, 23, 19, 20, 18, 17, 22};

void fullShoe(benchmark::State& state) {
  const long long before = allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(jix::baccarat::BaccaratMath::exact(kFullShoe));
  }
  state.counters["allocations"] = static_cast<double>(allocations.load() - before);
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
