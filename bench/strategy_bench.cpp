#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/text.hpp"
#include "strategy/store/jix_strategy_evaluator.hpp"
#include "strategy/store/jix_strategy_store.hpp"
#include "support/fakes/fake_clock.hpp"

// The strategy store evaluates the running plan on every reader message and every second, over
// every recorded round of the scope: a long baccarat session holds thousands of public rounds, a
// slot session hundreds. Each evaluation is to stay within half a millisecond.
namespace {

using namespace jix::strategy;

constexpr std::int64_t kStart = 1'700'000'000'000;
const std::string kScope = "session:7:0";

JixStrategyContext baccaratTable(int rounds) {
  static const char* const kWinners[] = {"banker", "player", "banker", "tie", "player", "player", "banker"};
  JixStrategyContext context;
  context.game = JixStrategyGame::baccarat;
  context.scope = kScope;
  context.connected = context.ready = context.hasRoundLedger = true;
  for (int i = 0; i < rounds; ++i) {
    const std::int64_t at = kStart + 30'000LL * i;
    context.rounds.push_back({"7:" + jix::platform::text::formatInt(i), kScope, at, at, 0, 0,
                              std::string(kWinners[i % 7]), std::nullopt, false});
  }
  context.receivedAt = kStart + 30'000LL * rounds;
  return context;
}

JixStrategyContext slotSession(JixStrategyGame game, int rounds) {
  JixStrategyContext context;
  context.game = game;
  context.scope = kScope;
  context.connected = context.ready = context.hasRoundLedger = true;
  context.mode = "thor";
  for (int i = 0; i < rounds; ++i) {
    const std::int64_t at = kStart + 5'000LL * i;
    context.rounds.push_back({"g:" + jix::platform::text::formatInt(i), kScope, at, at + 3'000, 100,
                              (i % 5 == 0) ? 0 : (i % 7) * 40, std::nullopt, std::string("thor"), i % 97 == 0});
  }
  context.receivedAt = kStart + 5'000LL * rounds;
  return context;
}

JixStrategyAnchor anchorAt(std::int64_t at, std::optional<std::string> mode) {
  JixStrategyAnchor anchor;
  anchor.scope = kScope;
  anchor.at = at;
  anchor.mode = std::move(mode);
  return anchor;
}

void evaluate(benchmark::State& state, JixStrategyKind kind, const JixStrategyContext& context,
              const JixStrategySettings& settings) {
  const JixStrategyAnchor anchor = anchorAt(kStart, "thor");
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        JixStrategyEvaluator::evaluate(kind, settings, anchor, context, context.receivedAt, 2, {kStart, kStart}));
  }
}

void followOver4096BaccaratRounds(benchmark::State& state) {
  JixStrategySettings settings;
  settings.roundLimit = 500;
  settings.baccaratPace = JixBaccaratPace::standard;
  // The anchor sits near the end, so the whole shoe is walked for the side and few rounds count.
  auto context = baccaratTable(4'096);
  const JixStrategyAnchor anchor = anchorAt(kStart + 30'000LL * 4'000, std::nullopt);
  for (auto _ : state) {
    benchmark::DoNotOptimize(JixStrategyEvaluator::evaluate(JixStrategyKind::followTwo, settings, anchor, context,
                                                            context.receivedAt, 0, {}));
  }
}
BENCHMARK(followOver4096BaccaratRounds)->Unit(benchmark::kMicrosecond);

void sessionGuardOver500SlotRounds(benchmark::State& state) {
  JixStrategySettings settings;
  settings.roundLimit = 500;
  settings.zeroLimit = 500;
  settings.guardZeroPayout = true;
  evaluate(state, JixStrategyKind::sessionGuard, slotSession(JixStrategyGame::seth1, 500), settings);
}
BENCHMARK(sessionGuardOver500SlotRounds)->Unit(benchmark::kMicrosecond);

void ladderOver500SlotRounds(benchmark::State& state) {
  evaluate(state, JixStrategyKind::ladder, slotSession(JixStrategyGame::seth1, 500), JixStrategySettings());
}
BENCHMARK(ladderOver500SlotRounds)->Unit(benchmark::kMicrosecond);

void godsWarSignalsOver500SlotRounds(benchmark::State& state) {
  JixStrategySettings settings;
  settings.roundLimit = 500;
  settings.zeroLimit = 8;
  settings.payoutMultiple = 20;
  evaluate(state, JixStrategyKind::godsWarSignals, slotSession(JixStrategyGame::godsWar, 500), settings);
}
BENCHMARK(godsWarSignalsOver500SlotRounds)->Unit(benchmark::kMicrosecond);

// The store's own path per reader message: the RSG ledger's history at `records` rounds with one
// settled spin appended before each sync, the ladder running on it. The plan is confirmed at its
// stages and, once finished, started again (outside the measurement), so every sync evaluates.
void ladderSyncAppendingOneRound(benchmark::State& state) {
  const auto records = static_cast<int>(state.range(0));
  jix::platform::FakeClock clock(kStart);
  jix::platform::MemoryDefaults defaults;
  JixStrategyStore store(defaults, clock);
  auto context = slotSession(JixStrategyGame::seth1, records);
  int next = records;
  const auto append = [&] {
    const std::int64_t at = kStart + 5'000LL * next;
    context.rounds.push_back({"g:" + jix::platform::text::formatInt(next), kScope, at, at + 3'000, 100,
                              (next % 5 == 0) ? 0 : (next % 7) * 40, std::nullopt, std::string("thor"), false});
    ++next;
    context.receivedAt = at + 3'000;
    clock.advanceMs(context.receivedAt - clock.nowMs());
  };
  const auto restart = [&] {
    store.start(JixStrategyGame::seth1, JixStrategyKind::ladder, JixStrategySettings(), clock.nowMs());
    store.sync(context, std::nullopt);
  };
  clock.advanceMs(context.receivedAt - clock.nowMs());
  restart();
  for (auto _ : state) {
    append();
    store.sync(context, std::nullopt);
    const auto& result = store.result();
    if (result.requiresStageConfirmation) store.confirmLadderStage();
    if (result.phase == JixStrategyResult::Phase::finished || result.phase == JixStrategyResult::Phase::paused) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(ladderSyncAppendingOneRound)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

}  // namespace
