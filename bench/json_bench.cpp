// Cost of receiving one live-table message: bounded parse, the canonical re-encoding used for its
// byte limit, and the strict readers a store runs over it. Messages like this arrive several
// times a second per open table.

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/json.hpp"

namespace {

using jix::platform::json::ObjectReader;
using jix::platform::json::Value;

// Byte limit handed to the bounded parser: 64 * 1024 = 65536 bytes, far above the roughly 2 KB
// message built below.
constexpr std::size_t kMaxMessageBytes = 64 * 1024;
constexpr int kTables = 4;
constexpr int kRoadLength = 60;

// Builds a JSON array of kRoadLength quoted outcomes, entry index taking kOutcomes[(index * 7 +
// seed) % 8]. Because 7 and 8 share no factor, consecutive indices visit all eight slots before
// repeating, and the seed shifts the start so each table's road differs. With seed 0, indices 0, 1
// and 2 give slots 0, 7 and 6, so "B", "BP" and "B".
std::string road(int seed) {
  static constexpr const char* kOutcomes[] = {"B", "P", "B", "T", "P", "P", "B", "BP"};
  std::string text = "[";
  for (int index = 0; index < kRoadLength; ++index) {
    // A comma goes before every element but the first, so the array never has a leading or
    // trailing comma.
    if (index > 0) {
      text += ',';
    }
    text += '"';
    text += kOutcomes[(index * 7 + seed) % 8];
    text += '"';
  }
  return text + "]";
}

// About 2 KB, shaped like what a live-baccarat page reports: 28 top-level keys, one of them a
// `tables` array whose entries carry a bead road of 60 outcomes.
std::string liveMessage() {
  std::string tables = "[";
  // Each table entry is numbered table + 1, so the ids run 1 to kTables, and its round is 40 +
  // table, so 40 to 43.
  for (int table = 0; table < kTables; ++table) {
    if (table > 0) {
      tables += ',';
    }
    tables += R"({"tableId":"B0)" + std::to_string(table + 1) + R"(","name":"百家樂 )" + std::to_string(table + 1) +
              R"(","round":)" + std::to_string(40 + table) + R"(,"status":"betting","countdown":12.0,"road":)" +
              road(table) + "}";
  }
  tables += "]";
  return R"({"channel":"jix:mobile-baccarat","version":3,"nonce":"f3a9c2d4e5b6a7980112233445566778",)"
         R"("frameID":17,"sentAt":1700000000123,"pageURL":"https://live.example/baccarat/lobby?room=8",)"
         R"("site":"live.example","provider":"studio-a","lobby":"主廳","roomId":8,"roomName":"貴賓廳",)"
         R"("shoe":42,"round":57,"phase":"betting","countdownMs":11500,"minBet":100,"maxBet":500000,)"
         R"("currency":"TWD","balance":1234567.0,"lastResult":"B","lastNatural":true,)"
         R"("bankerPoints":7,"playerPoints":5,"cardsDealt":286,"cardsRemaining":130,"paused":false,)"
         R"("tableCount":4,"tables":)" +
         tables + "}";
}

// The function-local static is built on the first call and every later call returns that same
// string, so all benchmarks read identical bytes.
const std::string& message() {
  static const std::string text = liveMessage();
  return text;
}

// Runs after the timing loop so iterations() is final. Bytes processed is iterations times message
// size, which lets the framework report throughput, and the messageBytes counter records the size
// itself.
void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(message().size()));
  state.counters["messageBytes"] = static_cast<double>(message().size());
}

void BM_Parse(benchmark::State& state) {
  for (auto _ : state) {
    auto value = jix::platform::json::parse(message(), kMaxMessageBytes);
    // Keeps the parsed value observable so the compiler cannot discard the parse as unused.
    benchmark::DoNotOptimize(value);
  }
  setBytes(state);
}
BENCHMARK(BM_Parse);

// The unbounded library parser, for comparison with the bounded one above.
void BM_ParseLibraryBaseline(benchmark::State& state) {
  for (auto _ : state) {
    auto value = Value::parse(message());
    benchmark::DoNotOptimize(value);
  }
  setBytes(state);
}
BENCHMARK(BM_ParseLibraryBaseline);

void BM_Canonical(benchmark::State& state) {
  // Parsed once before the loop, so only the canonical encoding is timed. The dereference assumes
  // this parse returned a value.
  const Value value = *jix::platform::json::parse(message(), kMaxMessageBytes);
  for (auto _ : state) {
    auto text = jix::platform::json::canonical(value);
    benchmark::DoNotOptimize(text);
  }
  setBytes(state);
}
BENCHMARK(BM_Canonical);

// Times both steps together per message, parse then canonical encoding of its result, as one
// received message costs.
void BM_ParseAndCanonical(benchmark::State& state) {
  for (auto _ : state) {
    auto value = jix::platform::json::parse(message(), kMaxMessageBytes);
    auto text = jix::platform::json::canonical(*value);
    benchmark::DoNotOptimize(text);
  }
  setBytes(state);
}
BENCHMARK(BM_ParseAndCanonical);

void BM_StrictReaders(benchmark::State& state) {
  // Parsed once outside the loop so only the readers are timed.
  const Value value = *jix::platform::json::parse(message(), kMaxMessageBytes);
  for (auto _ : state) {
    const ObjectReader reader(value);
    // The sum has no meaning of its own. It combines every read result so that DoNotOptimize at
    // the end keeps all the reads alive.
    std::int64_t sum = reader.requireInt("version") + reader.requireInt("frameID") + reader.requireInt("sentAt") +
                       reader.requireInt("roomId") + reader.requireInt("shoe") + reader.requireInt("round") +
                       reader.requireInt("countdownMs") + reader.requireInt("minBet") + reader.requireInt("maxBet") +
                       reader.requireInt("bankerPoints") + reader.requireInt("playerPoints") +
                       reader.requireInt("cardsDealt") + reader.requireInt("cardsRemaining") +
                       reader.requireInt("tableCount") + reader.requireInt("balance");
    sum +=
        static_cast<std::int64_t>(reader.requireString("channel").size() + reader.requireString("nonce").size() +
                                  reader.requireString("pageURL").size() + reader.requireString("site").size() +
                                  reader.requireString("provider").size() + reader.requireString("lobby").size() +
                                  reader.requireString("roomName").size() + reader.requireString("phase").size() +
                                  reader.requireString("currency").size() + reader.requireString("lastResult").size());
    sum += reader.requireBool("lastNatural") ? 1 : 0;
    sum += reader.optionalBool("paused").value_or(false) ? 1 : 0;
    // The key "absent" is not in the message, so this times the miss path of an optional read.
    sum += reader.optionalString("absent").has_value() ? 1 : 0;
    // The allowed set names only three of the message's 28 top-level keys.
    sum += static_cast<std::int64_t>(reader.unknownKeys({"channel", "version", "nonce"}).size());
    // With four tables of 60 road entries each, the inner loops read 240 outcome strings per
    // iteration.
    for (const Value& entry : reader.requireArray("tables")) {
      const ObjectReader table(entry);
      sum += table.requireInt("round") + table.requireInt("countdown");
      sum += static_cast<std::int64_t>(table.requireString("tableId").size() + table.requireString("name").size() +
                                       table.requireString("status").size());
      for (const Value& outcome : table.requireArray("road")) {
        // Dereferences asString's result directly, which relies on every road entry being a
        // string, as road() always writes.
        sum += static_cast<std::int64_t>(jix::platform::json::asString(outcome)->size());
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  setBytes(state);
}
BENCHMARK(BM_StrictReaders);

}  // namespace
