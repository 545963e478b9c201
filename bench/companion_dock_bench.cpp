// Cost of the companion dock's second and of the round records page's redraw with both slot
// ledgers at their caps: 50,000 RSG records of the game in view and 500 companion records, all
// within the last 30 days.
//
// DockTick is what the dock does once a second while it is on screen: the store clocks, the facts
// with the live game snapshot, the header, the tabs, and the model of the page shown (0 the live
// page, 1 the rooms tab, 2 the records tab). It must stay within 5 ms. The clock stands still, so
// the game's display stays fresh and the snapshot holds the game's full history.
//
// RecordsPageRedraw is one redraw of the workspace's round records page while the ledgers stand
// still (the merged order is kept); RecordsPageRebuild forces the merge and sort of every row at
// each redraw, as a change of the RSG ledger's records does.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../tests/app/browser_session_test_access.hpp"
#include "app/browser_session.hpp"
#include "companion/companion_live_page_model.hpp"
#include "companion/jix_live_game_visuals_model.hpp"
#include "companion/jix_round_history_model.hpp"
#include "companion/jix_round_history_source.hpp"
#include "companion/jix_settled_trace_model.hpp"
#include "companion/jix_visual_round_history_model.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/json.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/room_scout_store.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/slot_ledger_files.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/fake_engine_port.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "workspace/companion_dock_controller.hpp"

namespace {

namespace slots = jix::slots;

const std::string kProfileKey = "0123456789abcdef01234567";
constexpr std::int64_t kNow = 1'800'000'000'000;
constexpr int kRsgRecords = 50'000;
constexpr int kCompanionRecords = 500;

class FixedProfile final : public jix::ProfileProvider {
 public:
  [[nodiscard]] std::optional<std::string> profileKey() const override { return kProfileKey; }
};

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Both ledgers' files of one profile, full, spread over the last 29 days.
void writeLedgers(const std::filesystem::path& folder) {
  std::vector<slots::RsgRecordedRound> rsg;
  rsg.reserve(kRsgRecords);
  const std::int64_t first = kNow - 29LL * 86'400'000;
  for (int i = 0; i < kRsgRecords; ++i) {
    const std::int64_t settledAt = first + static_cast<std::int64_t>(i) * 50'000;
    const std::int64_t net = i % 7 == 0 ? 400 : -100;
    rsg.push_back({.game = "PowerOfThor",
                   .version = "4.0.3",
                   .serial = "R" + std::to_string(1'000'000 + i),
                   .before = 900'000,
                   .after = 900'000 + net,
                   .cost = 100,
                   .payout = 100 + net,
                   .net = net,
                   .startedAt = settledAt - 4'000,
                   .settledAt = settledAt,
                   .lastSerial = "F" + std::to_string(1'000'000 + i)});
  }
  writeFile(folder / slots::RsgRoundStore::kStateFile, slots::encodeRsgHistory(rsg, 0, std::nullopt, {}, {}));
  writeFile(folder / slots::RsgRoundStore::kRecordsFile, slots::encodeRsgRecords(rsg, 0));

  slots::SlotHistoryFile companion;
  for (int i = 0; i < kCompanionRecords; ++i) {
    slots::ReaderRecord record;
    record.game = "golden-seth";
    record.version = slots::GameCompanionStore::profiles().at("golden-seth").version;
    record.room = std::to_string(100 + i % 40);
    char spin[25];
    std::snprintf(spin, sizeof spin, "%024x", 0xabc000 + i);
    record.spinId = spin;
    record.before = 50'000;
    record.cost = 200;
    record.payout = i % 5 == 0 ? 1'000 : 0;
    record.after = record.before - record.cost + record.payout;
    record.net = record.payout - record.cost;
    record.settledAt = first + static_cast<std::int64_t>(i) * 3'000'000 + 7;
    record.startedAt = record.settledAt - 2'000;
    companion.records.push_back(record);
  }
  writeFile(folder / "slot-state-v1.json", companion.encode());
  writeFile(folder / "rounds.json", slots::encodeRecordList(companion.records));
}

// A ready session of a full profile with "PowerOfThor" in view.
struct FullDock {
  FullDock() {
    char pattern[] = "/tmp/jix-dock-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) return;
    data = made;
    writeLedgers(data / "members" / kProfileKey);
    std::string error;
    const auto config = jix::platform::AppConfig::load(resources, &error);
    if (!config) return;
    session = std::make_unique<jix::BrowserSession>(engine, clock, scheduler, *config, resources, defaults, profiles,
                                                    data.string(), radarCredentials);
    session->prepareMemberWorkspace();
    session->rsgRounds().flushSaves();
    scheduler.runUntilIdle();
    // The game's display is on screen, so the dock follows the RSG game with its whole history.
    const std::string nonce(48, 'a');
    const jix::platform::json::Value display{{"channel", "jix:mobile-thor"},
                                             {"adapterVersion", 2},
                                             {"nonce", nonce},
                                             {"frameID", "hud1"},
                                             {"game", "PowerOfThor"},
                                             {"gameVersion", "4.0.3"},
                                             {"state", "ready"},
                                             {"current", {{"balance", 100}, {"stake", 1}, {"displayWin", 0}}},
                                             {"readerReady", true},
                                             {"settlementVerified", false},
                                             {"roomHistoryAvailable", false},
                                             {"checkedAt", clock.nowMs()}};
    const std::string url = "https://rsg-web07.rsg.example/Web/SlotGame5?dir=PowerOfThor";
    displayed = session->rooms().receiveThor(display, "https://rsg-web07.rsg.example", nonce, url);
    jix::BrowserSessionTestAccess(*session).setDetectedGame("PowerOfThor");
    controller = std::make_unique<slots::CompanionDockController>(*session);
  }
  ~FullDock() {
    controller.reset();
    session.reset();
    if (!data.empty()) std::filesystem::remove_all(data);
  }

  [[nodiscard]] bool ready() const {
    return controller && displayed && session->rsgRounds().records().size() == kRsgRecords &&
           session->companion().records().size() == kCompanionRecords;
  }

  jix::platform::FakeClock clock{kNow};
  jix::platform::ManualScheduler scheduler{clock};
  jix::platform::web::FakeEnginePort engine;
  jix::platform::MemoryDefaults defaults;
  FixedProfile profiles;
  jix::radar::MemoryRadarCredentialVault radarCredentials;
  jix::platform::Resources resources{jix::build::kSourceResourcesDirectory};
  std::filesystem::path data;
  std::unique_ptr<jix::BrowserSession> session;
  std::unique_ptr<slots::CompanionDockController> controller;
  bool displayed = false;
};

void DockTick(benchmark::State& state) {
  FullDock dock;
  if (!dock.ready()) {
    state.SkipWithError("the full profile could not be loaded");
    return;
  }
  const auto page = state.range(0);
  std::optional<std::string> open;
  std::size_t cards = 0;
  for (auto _ : state) {
    dock.controller->tick(dock.clock.nowMs(), true);
    const auto facts = dock.controller->facts(true, false, true);
    benchmark::DoNotOptimize(slots::CompanionDockModel::header(facts));
    benchmark::DoNotOptimize(slots::CompanionDockModel::body(facts, 560));
    if (page == 0) {
      benchmark::DoNotOptimize(slots::CompanionLivePageModel::state(facts));
      benchmark::DoNotOptimize(slots::JixLiveGameVisualsModel::state(facts.snapshot, std::nullopt, false));
      benchmark::DoNotOptimize(slots::JixSettledTraceModel::state(facts.snapshot));
    } else if (page == 2) {
      const auto history =
          slots::JixVisualRoundHistoryModel::state(facts.snapshot, false, open, facts.currentIncompleteCount);
      cards = history.cards.size();
      benchmark::DoNotOptimize(slots::JixSettledTraceModel::state(facts.snapshot));
    }
  }
  if (page == 2 && cards != slots::JixGameVisualSnapshot::kMaxRounds) state.SkipWithError("the round list is short");
}
BENCHMARK(DockTick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void RecordsPage(benchmark::State& state, bool rebuild) {
  FullDock dock;
  if (!dock.ready()) {
    state.SkipWithError("the full profile could not be loaded");
    return;
  }
  slots::JixRoundHistorySource source(dock.session->companion(), dock.session->rsgRounds());
  bool other = false;
  std::size_t rows = 0;
  for (auto _ : state) {
    // Asking for another game is the cheapest way to make the page rebuild its merged order.
    std::optional<jix::strategy::JixStrategyGame> requested;
    if (rebuild && (other = !other)) requested = jix::strategy::JixStrategyGame::thor1;
    const auto shown = source.rows(requested, dock.clock.nowMs());
    rows = shown.size();
    benchmark::DoNotOptimize(slots::JixRoundHistoryModel::state(
        {.rows = shown, .unresolvedCount = source.unresolvedCount(requested), .availableHeight = 800}));
  }
  state.counters["rebuilds"] = static_cast<double>(source.rsgRebuilds());
  if (rows != slots::JixRoundHistoryRows::kShownRows) state.SkipWithError("the page shows fewer than 100 rows");
}

void RecordsPageRedraw(benchmark::State& state) { RecordsPage(state, false); }
void RecordsPageRebuild(benchmark::State& state) { RecordsPage(state, true); }
BENCHMARK(RecordsPageRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsPageRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
