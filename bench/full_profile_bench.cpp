// The whole session on a real GLib main loop with a profile that holds a season of play: every
// ledger and history at its cap. It answers three questions.
//
// FullProfileTraffic: how long the window stalls. The profile is opened, the game window shows one
// game with a plan running on it, and the readers of that game post at the rates a real page does
// (one game per argument: 0 the T9 baccarat table page with its lobby of 64 tables, 1 the RSG slot
// game, 2 the ATG slot game of the companion ledger), while the companion dock ticks once a second
// and, beside the baccarat table, the radar page is rebuilt once a second. Every main-loop turn
// that dispatched something is timed, from the turn that opens the profile on: the longest turn
// must stay under one frame (16 ms) and the 99th percentile under 4 ms. Each iteration is one
// second of traffic; run with --benchmark_min_time=5 for a few seconds of it.
//
// PlayerActionTurns: how long the window stalls while the player does something that writes a
// file at its cap (one action per argument: 0 a report of another RSG game while a round is held
// for review, 1 the RSG reader refresh with a round held, 2 a ladder plan started, 3 a bet recorded
// by hand, 4 the T9 history save retried, which costs the same whatever failed before): the
// longest main-loop turn from the action until its result is known, over five repeats, must stay
// under one frame (16 ms).
//
// StartUpToWorkspace: how long the user waits for a usable workspace (session made, profile
// prepared, workspace ready, every main-loop turn that takes until then) with the full profile and
// with an empty one. The full one must take at most 1.2 times as long.
//
// The profile's files are written once per process through the stores' own encoders, so they stay
// in the formats the stores read.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../tests/app/browser_session_test_access.hpp"
#include "app/browser_session.hpp"
#include "baccarat/model/jix_baccarat_wallet_snapshot.hpp"
#include "baccarat/model/t9_baccarat_history.hpp"
#include "baccarat/pages/baccarat_dock_content_model.hpp"
#include "baccarat/store/baccarat_guide_journal.hpp"
#include "baccarat/store/baccarat_history_file.hpp"
#include "baccarat/store/jix_baccarat_ladder_journal.hpp"
#include "baccarat_bench_messages.hpp"
#include "companion/companion_live_page_model.hpp"
#include "platform/build_config.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "platform/glib_scheduler.hpp"
#include "platform/json.hpp"
#include "platform/url.hpp"
#include "platform/uuid.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/slot_ledger_files.hpp"
#include "strategy/store/jix_strategy_history.hpp"
#include "support/fakes/fake_engine_port.hpp"
#include "workspace/companion_dock_controller.hpp"

namespace {

namespace json = jix::platform::json;
namespace slots = jix::slots;
namespace strategy = jix::strategy;
namespace web = jix::platform::web;

const std::string kProfileKey = "0123456789abcdef01234567";
const std::string kPortalUrl = "https://portal.example/";
const std::string kT9Host = "t9-legacy.example";
const std::string kT9Origin = "https://" + kT9Host;
const std::string kT9Table = kT9Origin + "/VideoBaccarat/index.html";
const std::string kRsgHost = "rsg-web07.rsg.example";
const std::string kRsgGameUrl = "https://" + kRsgHost + "/Web/SlotGame5?dir=PowerOfThor";
const std::string kAtgHost = "atg-game.example";
const std::string kAtgGameUrl = "https://" + kAtgHost + "/egames/seth/index.html?gn=golden-seth";
constexpr std::uint64_t kMainFrame = 4294967297ULL;
constexpr int kLobbyTables = 64;
// The table the T9 page shows, whose balance the page reports.
constexpr int kActiveTable = 7;
constexpr double kFrameMs = 16.0;
constexpr double kP99GoalMs = 4.0;
constexpr double kStartUpRatioGoal = 1.2;
// Room the full profile leaves for the player's actions: ladder runs to start, and journal entries
// for rounds held for review that the player releases.
constexpr std::size_t kRunsLeft = 8;
constexpr std::size_t kEntriesLeft = 16;

std::int64_t wallNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::filesystem::path makeTemporaryFolder(const char* prefix) {
  std::string pattern = std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX");
  const char* made = mkdtemp(pattern.data());
  return made == nullptr ? std::filesystem::path() : std::filesystem::path(made);
}

slots::RsgRecordedRound rsgRecord(std::int64_t index, std::int64_t settledAt) {
  const std::int64_t net = index % 7 == 0 ? 400 : -100;
  return {.game = "PowerOfThor",
          .version = "4.0.3",
          .serial = "R" + std::to_string(1'000'000 + index),
          .before = 900'000,
          .after = 900'000 + net,
          .cost = 100,
          .payout = 100 + net,
          .net = net,
          .startedAt = settledAt - 4'000,
          .settledAt = settledAt,
          .lastSerial = "F" + std::to_string(1'000'000 + index)};
}

slots::ReaderRecord companionRecord(std::int64_t index, std::int64_t settledAt) {
  slots::ReaderRecord record;
  record.game = "golden-seth";
  record.version = slots::GameCompanionStore::profiles().at("golden-seth").version;
  record.room = "77";
  char spin[25];
  std::snprintf(spin, sizeof spin, "%024llx", 0xabc000ULL + static_cast<unsigned long long>(index));
  record.spinId = spin;
  record.before = 50'000;
  record.cost = 200;
  record.payout = index % 5 == 0 ? 1'000 : 0;
  record.after = record.before - record.cost + record.payout;
  record.net = record.payout - record.cost;
  record.settledAt = settledAt;
  record.startedAt = settledAt - 2'000;
  return record;
}

// The guide journal of the T9 tables at its cap: settled hints, newest last.
jix::baccarat::BaccaratGuideJournal fullGuideJournal(std::int64_t now) {
  jix::baccarat::BaccaratGuideJournal journal;
  for (std::size_t i = 0; i < jix::baccarat::BaccaratGuideJournal::kMaxEntries; ++i) {
    const auto index = static_cast<std::int64_t>(i);
    jix::baccarat::BaccaratGuideEntry entry;
    entry.tableID = 1 + index % kLobbyTables;
    entry.roundID = std::to_string(50'000 + index);
    entry.strategy = "followTwo";
    entry.side = index % 2 == 0 ? "banker" : "player";
    entry.reason = "近 6 局莊閒交替，跟隨前兩局的方向。";
    entry.sourceAt = now - 7'200'000 + index * 5'000;
    entry.lockedAt = entry.sourceAt + 1'000;
    entry.stakeCents = 1'000;
    (void)journal.lock(entry);
    (void)journal.settle(entry.tableID, entry.roundID, index % 3 == 0 ? "player" : "banker", entry.lockedAt + 30'000);
  }
  return journal;
}

// The manual-ladder journal of the T9 tables at its cap: all but kRunsLeft of the runs it allows,
// each with settled bets, as many as the file's byte cap leaves room for.
jix::baccarat::JixBaccaratLadderJournal fullLadderJournal(std::int64_t now) {
  using namespace jix::baccarat;
  JixBaccaratBudgetConfig config;
  config.platform = JixBaccaratPlatform::t9;
  config.targetCents = 100'000;
  config.maxLossCents = 50'000;
  config.fixedCents = 1'000;
  config.riskBPS = 100;
  config.stakeStyle = JixBaccaratStakeStyle::ladder;
  config.ladderMultipliers = {1, 2, 3};
  config.ladderRule = JixBaccaratLadderRule::winUpLossReset;
  JixBaccaratLadderJournal journal;
  // One bet is about 200 bytes in the file; the runs share what the byte cap allows.
  const std::size_t runs = JixBaccaratLadderJournal::kMaxRuns - kRunsLeft;
  const std::size_t betsPerRun = BaccaratHistoryFile::kMaxFileBytes * 9 / 10 / 200 / runs;
  std::int64_t at = now - 20LL * 86'400'000;
  std::int64_t round = 70'000;
  for (std::size_t run = 0; run < runs; ++run) {
    const JixBaccaratWalletSnapshot wallet{7, 200'000, 100, 100'000, 100, true, at, "T9"};
    const auto session = JixBaccaratBudgetSession::start(config, wallet, at);
    if (!session || !journal.start(*session)) break;
    for (std::size_t bet = 0; bet < betsPerRun; ++bet) {
      at += 60'000;
      const std::string id = std::to_string(round++);
      if (!journal.confirm(session->id(), 7, id, "banker", 1'000, at)) break;
      (void)journal.settle(7, id, bet % 3 == 0 ? "player" : "banker", at + 30'000);
    }
  }
  // As the application leaves it when it closes.
  journal.pause();
  return journal;
}

// Every file of a profile at its cap, spread over the last 29 days: the RSG ledger (records and
// rounds held for review, a few short of its cap), the companion ledger (records and held rounds), the T9 table history
// with its guide and manual-ladder journals.
void writeFullProfile(const std::filesystem::path& folder, std::int64_t now) {
  const std::int64_t first = now - 29LL * 86'400'000;
  std::vector<slots::RsgRecordedRound> rsg;
  rsg.reserve(slots::RsgRoundStore::kMaxRecords);
  for (std::size_t i = 0; i < slots::RsgRoundStore::kMaxRecords; ++i) {
    rsg.push_back(rsgRecord(static_cast<std::int64_t>(i), first + static_cast<std::int64_t>(i) * 50'000));
  }
  std::vector<slots::RsgIncompleteRound> held;
  for (std::size_t i = 0; i < slots::RsgRoundStore::kMaxUnresolved - kEntriesLeft; ++i) {
    const std::int64_t at = first - 1'000'000 + static_cast<std::int64_t>(i);
    held.push_back({.game = "PowerOfThor",
                    .version = "4.0.3",
                    .cost = 1.0,
                    .startedAt = at,
                    .serial = "J" + std::to_string(i),
                    .review = true,
                    .observedAt = at,
                    .reason = "ambiguous"});
  }
  writeFile(folder / slots::RsgRoundStore::kStateFile, slots::encodeRsgHistory(rsg, 0, std::nullopt, held, {}));
  writeFile(folder / slots::RsgRoundStore::kRecordsFile, slots::encodeRsgRecords(rsg, 0));

  slots::SlotHistoryFile companion;
  for (std::size_t i = 0; i < slots::GameCompanionStore::kMaxRecords; ++i) {
    companion.records.push_back(
        companionRecord(static_cast<std::int64_t>(i), first + static_cast<std::int64_t>(i) * 3'000'000 + 7));
  }
  for (std::size_t i = 0; i < slots::GameCompanionStore::kMaxUnresolved; ++i) {
    slots::SlotIncompleteRound round;
    round.game = "golden-seth";
    round.version = slots::GameCompanionStore::profiles().at("golden-seth").version;
    round.room = "77";
    round.cost = 2.0;
    round.startedAt = first - 2'000'000 + static_cast<std::int64_t>(i);
    char spin[25];
    std::snprintf(spin, sizeof spin, "%024llx", 0xdef000ULL + static_cast<unsigned long long>(i));
    round.spinId = spin;
    round.review = true;
    round.observedAt = *round.startedAt + 500;
    round.reason = "ambiguous";
    companion.unresolved.push_back(round);
  }
  writeFile(folder / slots::SlotLedgerFolder::kStateName, companion.encode());
  writeFile(folder / slots::SlotLedgerFolder::kRoundsName, slots::encodeRecordList(companion.records));

  const jix::baccarat::T9BaccaratResult result{{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"};
  std::vector<jix::baccarat::T9BaccaratRound> rounds;
  for (std::size_t i = 0; i < jix::baccarat::BaccaratStore::kMaxRecords; ++i) {
    const auto index = static_cast<std::int64_t>(i);
    rounds.push_back({1 + index % kLobbyTables, std::to_string(10'000 + index), result, now - 3'600'000 + index * 500});
  }
  const std::string t9History = "t9-public-production-v1.json";
  writeFile(folder / t9History, jix::baccarat::T9BaccaratHistory{1, kT9Origin, rounds, {}, false}.toJson().dump());
  writeFile(folder / ("guide-" + t9History), fullGuideJournal(now).encode());
  writeFile(folder / ("manual-ladder-" + t9History), fullLadderJournal(now).encode());
}

// The plan history at its cap as the strategy store keeps it in the user defaults: its key and
// its stored bytes. Made once per process, before any start-up is timed.
const std::pair<std::string, jix::platform::DefaultsData>& storedPlanHistory() {
  static const auto stored = [] {
    const std::int64_t now = wallNowMs();
    std::vector<strategy::JixStrategyUse> uses;
    for (std::size_t i = 0; i < strategy::JixStrategyHistory::kMaxRecords; ++i) {
      strategy::JixStrategyUse use;
      use.id = jix::platform::Uuid::random().uppercase();
      use.game = std::string(strategy::rawValue(strategy::JixStrategyGame::thor1));
      use.kind = std::string(strategy::rawValue(strategy::JixStrategyKind::ladder));
      use.rounds = 1 + static_cast<std::int64_t>(i % 400);
      use.netCents = -1'000 + static_cast<std::int64_t>(i) * 37;
      use.endedAt = now - 86'400'000 + static_cast<std::int64_t>(i) * 60'000;
      use.completed = i % 3 != 0;
      uses.push_back(use);
    }
    // In the order the store writes it.
    strategy::JixStrategyHistory::sortAndCap(uses);
    jix::platform::MemoryDefaults scratch;
    (void)strategy::JixStrategyHistory::save(uses, kProfileKey, scratch);
    const auto key = *strategy::JixStrategyHistory::key(kProfileKey, 2);
    return std::make_pair(key, scratch.getData(key).value_or(jix::platform::DefaultsData{}));
  }();
  return stored;
}

// The data folder of the full profile, written once per process and removed at exit.
struct FullProfileFolder {
  FullProfileFolder() : root(makeTemporaryFolder("jix-full-profile-bench")) {
    if (!root.empty()) writeFullProfile(root / "members" / kProfileKey, wallNowMs());
  }
  ~FullProfileFolder() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
};

const std::filesystem::path& fullProfileFolder() {
  static const FullProfileFolder folder;
  return folder.root;
}

class FixedProfile final : public jix::ProfileProvider {
 public:
  [[nodiscard]] std::optional<std::string> profileKey() const override { return key; }
  // The profile the user chose; a switch changes it.
  std::string key = kProfileKey;
};

// Runs the default main context by hand and times each dispatch: the wait for something to do is
// not a turn, everything the dispatched callbacks do is.
class TimedLoop {
 public:
  TimedLoop() { g_main_context_acquire(context_); }
  ~TimedLoop() { g_main_context_release(context_); }
  TimedLoop(const TimedLoop&) = delete;
  TimedLoop& operator=(const TimedLoop&) = delete;

  // Runs turns until `deadline` or until `done` holds after a turn.
  void runUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done = {}) {
    while (std::chrono::steady_clock::now() < deadline) {
      turn(deadline);
      if (done && done()) return;
    }
  }

  [[nodiscard]] const std::vector<double>& turnsMs() const { return turnsMs_; }
  // When each turn began, in seconds of the monotonic clock (the clock `perf record -k mono` uses),
  // and how long of it the thread ran: a turn much longer than that waited for the processor.
  [[nodiscard]] const std::vector<double>& turnStarts() const { return turnStarts_; }
  [[nodiscard]] const std::vector<double>& turnsOnProcessorMs() const { return turnsOnProcessorMs_; }

 private:
  void turn(std::chrono::steady_clock::time_point deadline) {
    gint priority = 0;
    g_main_context_prepare(context_, &priority);
    gint timeout = -1;
    gint count = 0;
    while ((count = g_main_context_query(context_, priority, &timeout, fds_.data(), static_cast<gint>(fds_.size()))) >
           static_cast<gint>(fds_.size())) {
      fds_.resize(static_cast<std::size_t>(count));
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    const gint wait = static_cast<gint>(std::clamp<std::int64_t>(left, 0, 1'000));
    g_poll(fds_.data(), static_cast<guint>(count), timeout < 0 ? wait : std::min(timeout, wait));
    if (!g_main_context_check(context_, priority, fds_.data(), count)) return;
    const auto start = std::chrono::steady_clock::now();
    const double ranBefore = threadProcessorMs();
    g_main_context_dispatch(context_);
    turnsOnProcessorMs_.push_back(threadProcessorMs() - ranBefore);
    turnsMs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    turnStarts_.push_back(std::chrono::duration<double>(start.time_since_epoch()).count());
  }

  static double threadProcessorMs() {
    timespec ran{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ran);
    return static_cast<double>(ran.tv_sec) * 1e3 + static_cast<double>(ran.tv_nsec) / 1e6;
  }

  GMainContext* context_ = g_main_context_default();
  std::vector<GPollFD> fds_ = std::vector<GPollFD>(16);
  std::vector<double> turnsMs_;
  std::vector<double> turnStarts_;
  std::vector<double> turnsOnProcessorMs_;
};

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

// The RSG round reader's report of one settled spin, checked at `now`.
json::Value rsgReport(const std::string& nonce, const slots::RsgRecordedRound& record, std::int64_t now) {
  std::string encoded;
  record.appendJson(encoded);
  return {{"channel", "jix:rsg-rounds"},
          {"protocolVersion", 1},
          {"nonce", nonce},
          {"frameID", "frame1"},
          {"game", "PowerOfThor"},
          {"version", "4.0.3"},
          {"hooked", true},
          {"roomHistoryAvailable", false},
          {"phase", "observing"},
          {"records", json::Value::array({json::Value::parse(encoded)})},
          {"checkedAt", now}};
}

// The companion reader's packet of machine 77 with its latest settled spins, read at `now`.
json::Value companionReport(const std::string& nonce, const std::vector<slots::ReaderRecord>& recent,
                            std::int64_t now) {
  json::Value records = json::Value::array();
  for (const auto& record : recent) records.push_back(record.toJson());
  return {{"channel", "jix:mobile-readonly"},
          {"nonce", nonce},
          {"frameID", "reader1"},
          {"game", "golden-seth"},
          {"version", "v1.1.5_8"},
          {"state", "ready"},
          {"current",
           {{"balance", 100.0},
            {"stake", 2.0},
            {"displayWin", 0.0},
            {"room", "77"},
            {"spinId", ""},
            {"freeActive", false},
            {"spinStatus", "idle"},
            {"autoActive", false}}},
          {"totals", {{"count", 0}, {"cost", 0.0}, {"payout", 0.0}, {"net", 0.0}}},
          {"records", std::move(records)},
          {"checkedAt", now}};
}

enum class GameInView { baccarat = 0, rsg = 1, slot = 2 };

// A session on the real main loop over the fake engine, with the data folder `data` and, when
// `planHistory` holds, the plan history at its cap in the user defaults.
struct Workbench {
  Workbench(const std::filesystem::path& data, bool planHistory) : data(data) {
    // The user's files and defaults are there before the application starts: writing them is not
    // part of its start-up.
    if (planHistory) (void)defaults.setData(storedPlanHistory().first, storedPlanHistory().second);
    sessionStart = std::chrono::steady_clock::now();
    std::string error;
    const auto config = jix::platform::AppConfig::load(resources, &error);
    if (!config || data.empty()) return;
    session = std::make_unique<jix::BrowserSession>(engine, clock, scheduler, *config, resources, defaults, profiles,
                                                    data.string(), radarCredentials);
    // The game script's check would fetch it from the network: here every source is the
    // supported one, answered on a later turn as the fetch would be.
    jix::BrowserSessionTestAccess(*session).setRsgBundleVerifier(
        [this](const std::string&, const std::string&, std::function<void(bool)> done) {
          scheduler.post([done = std::move(done)] { done(true); });
        });
  }

  // The portal, and the game window it opens at `url`, shown.
  void openGameWindow(const std::string& url) {
    session->open(kPortalUrl);
    const auto portal = *session->activeWebView();
    engine.setViewState(portal, {kPortalUrl, "", 1.0, false}, web::ViewStateField::url);
    web::NavigationAction action;
    action.url = url;
    action.target = web::NavigationTarget::newWindow;
    game = engine.requestNewWindow(portal, action);
    engine.setViewState(game, {url, "", 1.0, false}, web::ViewStateField::url);
  }

  [[nodiscard]] std::string nonce() { return jix::BrowserSessionTestAccess(*session).readerNonces().at(game); }

  void post(const std::string& url, const std::string& host, const json::Value& body) {
    web::ScriptMessage message;
    message.name = "jixReader";
    message.webView = game;
    message.frame.frame = {game, kMainFrame};
    message.frame.isMainFrame = true;
    message.frame.url = url;
    message.frame.securityOrigin = {"https", host, 0};
    message.body = json::canonical(body);
    arrivals_.push_back(std::move(message));
    if (delivery_ == 0) delivery_ = g_idle_add_full(kDeliveryPriority, &Workbench::deliverArrivals, this, nullptr);
  }

  ~Workbench() {
    if (delivery_ != 0) g_source_remove(delivery_);
  }
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  // What the pages posted reaches the session as the window's engine port hands it over: in order,
  // from an idle source just below drawing, at most kMaxMessagesPerTurn in a turn and none more
  // once the turn has spent kMessageTurnBudget. A burst of reports is timed in the turns the window
  // would run it in.
  static constexpr gint kDeliveryPriority = G_PRIORITY_HIGH_IDLE + 30;
  static gboolean deliverArrivals(gpointer data) {
    auto& bench = *static_cast<Workbench*>(data);
    const auto deadline = std::chrono::steady_clock::now() + web::EnginePort::kMessageTurnBudget;
    for (std::size_t handed = 0; handed < web::EnginePort::kMaxMessagesPerTurn && !bench.arrivals_.empty(); ++handed) {
      const web::ScriptMessage message = std::move(bench.arrivals_.front());
      bench.arrivals_.pop_front();
      bench.session->receiveReader(message);
      if (std::chrono::steady_clock::now() >= deadline) break;
    }
    if (!bench.arrivals_.empty()) return G_SOURCE_CONTINUE;
    bench.delivery_ = 0;
    return G_SOURCE_REMOVE;
  }
  std::deque<web::ScriptMessage> arrivals_;
  guint delivery_ = 0;

  std::filesystem::path data;
  jix::platform::SystemClock clock;
  jix::platform::GlibScheduler scheduler;
  web::FakeEnginePort engine;
  jix::platform::MemoryDefaults defaults;
  FixedProfile profiles;
  jix::radar::MemoryRadarCredentialVault radarCredentials;
  jix::platform::Resources resources{jix::build::kSourceResourcesDirectory};
  std::chrono::steady_clock::time_point sessionStart;
  std::unique_ptr<jix::BrowserSession> session;
  web::WebViewId game;
};

// What the T9 table page posts, stamped with the time it is posted.
void postT9(Workbench& bench, json::Value body) {
  body["checkedAt"] = bench.clock.nowMs();
  bench.post(kT9Table, kT9Host, body);
}

void postT9Heartbeat(Workbench& bench) {
  auto body = jix::bench::baccaratHeartbeat(bench.nonce());
  body["lastMessageAt"] = bench.clock.nowMs();
  postT9(bench, std::move(body));
}

// The player's balance at the table in view.
void postT9Bankroll(Workbench& bench) {
  auto body = jix::bench::baccaratMessage(bench.nonce(), "bankroll");
  const jix::baccarat::JixBaccaratWalletSnapshot wallet{
      kActiveTable, 10'000'000, 100, 50'000, 100, true, bench.clock.nowMs() - 5, "T9"};
  body["bankroll"] = json::Value::parse(wallet.toJson().dump());
  body["tableId"] = kActiveTable;
  body["activeTableId"] = kActiveTable;
  postT9(bench, std::move(body));
}

// The table in view opens the round `roundID` for bets, or shows its result.
void postT9ActiveRound(Workbench& bench, const std::string& roundID, bool result) {
  auto body = jix::bench::baccaratMessage(bench.nonce(), "table");
  body["tableId"] = kActiveTable;
  body["activeTableId"] = kActiveTable;
  body["roundId"] = roundID;
  body["gameStatus"] = result ? 107 : 101;
  if (result) {
    const jix::baccarat::T9BaccaratResult banker{{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"};
    body["result"] = json::Value::parse(banker.toJson().dump());
  }
  postT9(bench, std::move(body));
}

// A plan on the T9 table in view that follows the banker, with flat stakes or a ladder.
jix::baccarat::JixBaccaratBudgetConfig t9Plan(jix::baccarat::JixBaccaratStakeStyle style) {
  jix::baccarat::JixBaccaratBudgetConfig config;
  config.platform = jix::baccarat::JixBaccaratPlatform::t9;
  config.targetCents = 1'000'000;
  config.maxLossCents = 500'000;
  config.fixedCents = 100;
  config.riskBPS = 150;
  config.stakeStyle = style;
  config.strategy = jix::baccarat::JixBaccaratPlanStrategy::banker;
  if (style == jix::baccarat::JixBaccaratStakeStyle::ladder) {
    config.ladderMultipliers = {1, 2, 3};
    config.ladderRule = jix::baccarat::JixBaccaratLadderRule::winUpLossReset;
  }
  return config;
}

// The readers of one game, posting on timers of the session's scheduler as a page would.
class Readers {
 public:
  Readers(Workbench& bench, GameInView game) : bench_(bench), game_(game) {}

  [[nodiscard]] bool started() const { return dock_ != nullptr; }

  void start() {
    switch (game_) {
      case GameInView::baccarat:
        bench_.openGameWindow(kT9Table);
        bench_.session->strategies().start(strategy::JixStrategyGame::baccarat, strategy::JixStrategyKind::followTwo,
                                           {});
        baccarat(jix::bench::baccaratMessage(nonce(), "presence"));
        heartbeat();
        // The lobby reports each table's road as it opens, in two halves a second apart (one frame
        // may post 50 messages a second), then a table every quarter second.
        for (int table = 1; table <= kLobbyTables / 2; ++table) tableEvent(table, false);
        timers_.push_back(bench_.scheduler.after(1'000, [this] {
          for (int table = kLobbyTables / 2 + 1; table <= kLobbyTables; ++table) tableEvent(table, false);
        }));
        timers_.push_back(bench_.scheduler.every(1'000, [this] { heartbeat(); }));
        timers_.push_back(bench_.scheduler.every(250, [this] {
          const int table = 1 + next_++ % kLobbyTables;
          if (table != kActiveTable) tableEvent(table, true);
        }));
        // The player runs a flat plan on the table in view: each of its rounds locks a hint when it
        // opens and settles it with the result, and the guide journal at its cap is saved each time.
        // Its rounds come faster than a real table deals, so that a few seconds see several.
        bankroll();
        timers_.push_back(bench_.scheduler.every(2'000, [this] { bankroll(); }));
        timers_.push_back(bench_.scheduler.after(1'500, [this] {
          if (!bench_.session->baccarat().startBudget(t9Plan(jix::baccarat::JixBaccaratStakeStyle::fixed))) {
            std::fputs("the plan did not start\n", stderr);
          }
          const auto round = [this] {
            activeRound(false);
            timers_.push_back(bench_.scheduler.after(2'000, [this] { activeRound(true); }));
          };
          timers_.push_back(bench_.scheduler.after(500, round));
          timers_.push_back(bench_.scheduler.every(4'000, round));
        }));
        radar_ = std::make_unique<jix::baccarat::BaccaratDockContentModel>(
            bench_.session->baccarat(), bench_.defaults, bench_.clock,
            jix::baccarat::BaccaratDockContentModel::Inputs{});
        radar_->toggleShowAllTables();
        timers_.push_back(bench_.scheduler.every(1'000, [this] { benchmark::DoNotOptimize(radar_->radarPage()); }));
        break;
      case GameInView::rsg:
        bench_.openGameWindow(kRsgGameUrl);
        bench_.session->strategies().start(strategy::JixStrategyGame::thor1, strategy::JixStrategyKind::ladder, {});
        thorDisplay();
        rsgSpin();
        timers_.push_back(bench_.scheduler.every(1'000, [this] { thorDisplay(); }));
        timers_.push_back(bench_.scheduler.every(2'000, [this] { rsgSpin(); }));
        break;
      case GameInView::slot:
        bench_.openGameWindow(kAtgGameUrl);
        bench_.session->strategies().start(strategy::JixStrategyGame::seth2, strategy::JixStrategyKind::observe30, {});
        companionPacket(false);
        timers_.push_back(bench_.scheduler.every(1'000, [this] { companionPacket(++next_ % 3 == 0); }));
        break;
    }
    dock_ = std::make_unique<slots::CompanionDockController>(*bench_.session);
    timers_.push_back(bench_.scheduler.every(1'000, [this] { dockTick(); }));
  }

 private:
  std::string nonce() { return bench_.nonce(); }
  std::int64_t now() const { return bench_.clock.nowMs(); }

  void baccarat(json::Value body) { postT9(bench_, std::move(body)); }

  void heartbeat() { postT9Heartbeat(bench_); }

  void bankroll() { postT9Bankroll(bench_); }

  // The table in view opens its next round for bets, or shows that round's result.
  void activeRound(bool result) {
    auto& round = rounds_[static_cast<std::size_t>(kActiveTable - 1)];
    if (!result) ++round;
    postT9ActiveRound(bench_, std::to_string(300'000'000 + kActiveTable * 10'000 + round), result);
  }

  // A table's road of 128 results; with `dealt`, the table has dealt a round since its last report,
  // whose result comes with it.
  void tableEvent(int table, bool dealt) {
    auto& round = rounds_[static_cast<std::size_t>(table - 1)];
    if (dealt) ++round;
    auto body = jix::bench::baccaratTableEvent(nonce(), table);
    body["roundId"] = std::to_string(300'000'000 + table * 10'000 + round);
    std::vector<std::string> road;
    for (int i = 0; i < 128; ++i) {
      const int at = i + round;
      road.emplace_back((at * 7 + table) % 5 == 0 ? "tie" : (at % 3 == 0 ? "player" : "banker"));
    }
    body["road"] = road;
    if (dealt) {
      const jix::baccarat::T9BaccaratResult result{{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"};
      body["result"] = json::Value::parse(result.toJson().dump());
    }
    baccarat(std::move(body));
  }

  void thorDisplay() {
    bench_.post(kRsgGameUrl, kRsgHost,
                {{"channel", "jix:mobile-thor"},
                 {"adapterVersion", 2},
                 {"nonce", nonce()},
                 {"frameID", "hud1"},
                 {"game", "PowerOfThor"},
                 {"gameVersion", "4.0.3"},
                 {"state", "ready"},
                 {"current", {{"balance", 100}, {"stake", 1}, {"displayWin", 0}}},
                 {"readerReady", true},
                 {"settlementVerified", false},
                 {"roomHistoryAvailable", false},
                 {"checkedAt", now()}});
  }

  // One spin settled since the last report.
  void rsgSpin() {
    bench_.post(kRsgGameUrl, kRsgHost, rsgReport(nonce(), rsgRecord(2'000'000 + next_++, now() - 500), now()));
  }

  // The companion reader's packet; with `spun`, a spin settled since the last one.
  void companionPacket(bool spun) {
    if (spun) recent_.push_back(companionRecord(1'000'000 + static_cast<std::int64_t>(recent_.size()), now() - 300));
    if (recent_.size() > 20) recent_.erase(recent_.begin());
    bench_.post(kAtgGameUrl, kAtgHost, companionReport(nonce(), recent_, now()));
  }

  // What the companion dock does each second while it is on screen, with its live page shown.
  void dockTick() {
    dock_->tick(now(), true);
    const auto facts = dock_->facts(true, false, true);
    benchmark::DoNotOptimize(slots::CompanionDockModel::header(facts));
    benchmark::DoNotOptimize(slots::CompanionDockModel::body(facts, 560));
    benchmark::DoNotOptimize(slots::CompanionLivePageModel::state(facts));
  }

  Workbench& bench_;
  GameInView game_;
  std::vector<jix::platform::TimerHandle> timers_;
  std::unique_ptr<slots::CompanionDockController> dock_;
  std::unique_ptr<jix::baccarat::BaccaratDockContentModel> radar_;
  std::vector<int> rounds_ = std::vector<int>(kLobbyTables, 0);
  std::vector<slots::ReaderRecord> recent_;
  std::int64_t next_ = 0;
};

void FullProfileTraffic(benchmark::State& state) {
  const auto& data = fullProfileFolder();
  Workbench bench(data, true);
  if (!bench.session) {
    state.SkipWithError("the session could not be made");
    return;
  }
  Readers readers(bench, static_cast<GameInView>(state.range(0)));
  TimedLoop loop;
  // The profile is opened and the game shown from the loop, as the window does: those turns count.
  // The player opens the game from the workspace once it shows, in a turn of its own.
  bench.scheduler.post([&] {
    bench.session->prepareMemberWorkspace();
    if (bench.session->memberWorkspaceReady()) bench.scheduler.post([&] { readers.start(); });
  });
  bool started = false;
  loop.runUntil(std::chrono::steady_clock::now() + std::chrono::seconds(60),
                [&] { return started = readers.started(); });
  if (!started) {
    state.SkipWithError("the workspace did not become ready");
    return;
  }
  const std::int64_t trafficFrom = bench.clock.nowMs();
  for (auto _ : state) loop.runUntil(std::chrono::steady_clock::now() + std::chrono::seconds(1));
  const auto& turns = loop.turnsMs();
  // With JIX_DUMP_TURNS set, the turns over 1.5 ms are listed, to be matched with a profile.
  if (std::getenv("JIX_DUMP_TURNS") != nullptr) {
    for (std::size_t i = 0; i < turns.size(); ++i) {
      if (turns[i] <= 1.5) continue;
      std::fprintf(stderr, "turn %zu at %.6f: %.2f ms, %.2f ms on the processor\n", i, loop.turnStarts()[i], turns[i],
                   loop.turnsOnProcessorMs()[i]);
    }
  }
  const double longest = turns.empty() ? 0 : *std::max_element(turns.begin(), turns.end());
  const double p99 = percentile(turns, 0.99);
  state.counters["longestTurnMs"] = longest;
  state.counters["p99TurnMs"] = p99;
  state.counters["medianTurnMs"] = percentile(turns, 0.5);
  state.counters["turns"] = static_cast<double>(turns.size());
  state.counters["rsgRecords"] = static_cast<double>(bench.session->rsgRounds().records().size());
  state.counters["companionRecords"] = static_cast<double>(bench.session->companion().records().size());
  state.counters["baccaratRecords"] = static_cast<double>(bench.session->baccarat().records().size());
  state.counters["guideEntries"] = static_cast<double>(bench.session->baccarat().guideJournal().entries.size());
  const auto& hints = bench.session->baccarat().guideJournal().entries;
  state.counters["planHints"] = static_cast<double>(std::count_if(
      hints.begin(), hints.end(), [&](const auto& hint) { return hint.lockedAt >= trafficFrom && hint.winner; }));
  state.counters["ladderRuns"] = static_cast<double>(bench.session->baccarat().ladderJournal().runs.size());
  state.counters["baccaratTables"] = static_cast<double>(bench.session->baccarat().visibleTables().size());
  state.SetLabel(std::string(longest < kFrameMs ? "longest<16ms met" : "longest<16ms MISSED") +
                 (p99 < kP99GoalMs ? ", p99<4ms met" : ", p99<4ms MISSED"));
}
BENCHMARK(FullProfileTraffic)
    ->ArgName("game")
    ->Arg(static_cast<int>(GameInView::baccarat))
    ->Arg(static_cast<int>(GameInView::rsg))
    ->Arg(static_cast<int>(GameInView::slot))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the player does that writes a file at its cap, each in a turn of its own on a quiet
// session (no reader traffic but what the action needs): the longest main-loop turn from the
// action until its result is known and the writes it started are taken back, over a few repeats.
enum class PlayerAction {
  // A report of another RSG game while a round is held for review: the round goes into the journal.
  rsgGameChange = 0,
  // The reader refresh of the RSG game with a round held for review.
  rsgRefresh = 1,
  // A ladder plan started on the T9 table in view.
  ladderStart = 2,
  // A bet recorded by hand on the round the ladder plan hints.
  manualBet = 3,
  // The retry of the T9 history's save.
  historyRetry = 4,
};

class ActionScene {
 public:
  static constexpr int kRepeats = 5;

  ActionScene(Workbench& bench, TimedLoop& loop) : bench_(bench), loop_(loop) {}

  // Runs the loop for `ms` milliseconds, or until `done` holds.
  void run(int ms, const std::function<bool()>& done = {}) {
    loop_.runUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), done);
  }

  // Runs `action` in a turn of its own, then the loop until `done` holds and 300 ms more for the
  // writes it handed on: the longest of those turns, or a negative number when `done` never held.
  double timed(const std::function<void()>& action, const std::function<bool()>& done) {
    const std::size_t from = loop_.turnsMs().size();
    bench_.scheduler.post(action);
    bool finished = false;
    run(10'000, [&] { return finished = done(); });
    run(300);
    if (!finished) return -1;
    const auto& turns = loop_.turnsMs();
    return *std::max_element(turns.begin() + static_cast<std::ptrdiff_t>(from), turns.end());
  }

  // ---- RSG ------------------------------------------------------------------------------------

  // A spin of PowerOfThor is open when the reader goes away: the spin is held for review.
  void holdRsgRound() {
    auto& ledger = bench_.session->rsgRounds();
    json::Value spin{{"cost", 1.0}, {"freeGame", false}, {"startedAt", now() - 100}};
    (void)ledger.receive(rsgReport("PowerOfThor", "4.0.3", "running", std::move(spin)), kRsgOrigin,
                         jix::platform::Url::parse(rsgFrame("PowerOfThor")), kRsgNonce);
    ledger.resetConnection();
  }

  // The reader of the other RSG game reports: the game changed.
  void reportOtherRsgGame() {
    (void)bench_.session->rsgRounds().receive(rsgReport("PowerOfThor2", "4.2.11", "observing", std::nullopt),
                                              kRsgOrigin, jix::platform::Url::parse(rsgFrame("PowerOfThor2")),
                                              kRsgNonce);
  }

  // ---- T9 -------------------------------------------------------------------------------------

  // The T9 table page in view, connected, with table 7 open for bets and its balance read.
  void openT9Table() {
    bench_.openGameWindow(kT9Table);
    postT9(bench_, jix::bench::baccaratMessage(bench_.nonce(), "presence"));
    postT9Heartbeat(bench_);
    timers_.push_back(bench_.scheduler.every(1'000, [this] { postT9Heartbeat(bench_); }));
    postT9Bankroll(bench_);
    timers_.push_back(bench_.scheduler.every(2'000, [this] { postT9Bankroll(bench_); }));
    activeRound(false);
  }

  // The table in view opens its next round for bets, or shows that round's result.
  void activeRound(bool result) {
    if (!result) ++round_;
    postT9ActiveRound(bench_, roundID(), result);
  }

  [[nodiscard]] std::string roundID() const { return std::to_string(400'000'000 + kActiveTable * 10'000 + round_); }

 private:
  static constexpr const char* kRsgOrigin = "https://rsg-web07.rsg.example";
  static inline const std::string kRsgNonce = std::string(48, 'a');

  static std::string rsgFrame(const std::string& game) {
    return std::string(kRsgOrigin) + "/Web/SlotGame5?dir=" + game;
  }

  json::Value rsgReport(const std::string& game, const std::string& version, const std::string& phase,
                        std::optional<json::Value> pending) {
    json::Value body{{"channel", "jix:rsg-rounds"},
                     {"protocolVersion", 1},
                     {"nonce", kRsgNonce},
                     {"frameID", "frame1"},
                     {"game", game},
                     {"version", version},
                     {"hooked", true},
                     {"roomHistoryAvailable", false},
                     {"phase", phase},
                     {"records", json::Value::array()},
                     {"checkedAt", now()}};
    if (pending) body["pending"] = std::move(*pending);
    return body;
  }

  std::int64_t now() const { return bench_.clock.nowMs(); }

  Workbench& bench_;
  TimedLoop& loop_;
  std::vector<jix::platform::TimerHandle> timers_;
  int round_ = 0;
};

void PlayerActionTurns(benchmark::State& state) {
  const auto& data = fullProfileFolder();
  Workbench bench(data, true);
  if (!bench.session) {
    state.SkipWithError("the session could not be made");
    return;
  }
  TimedLoop loop;
  ActionScene scene(bench, loop);
  bench.scheduler.post([&] { bench.session->prepareMemberWorkspace(); });
  // Every ledger and history of the profile read before anything is done.
  scene.run(60'000, [&] {
    return bench.session->memberWorkspaceReady() && !bench.session->rsgRounds().loading() &&
           !bench.session->baccarat().historyLoading() && !bench.session->baccarat().ladderJournal().runs.empty();
  });
  auto& ledger = bench.session->rsgRounds();
  auto& table = bench.session->baccarat();
  const auto action = static_cast<PlayerAction>(state.range(0));
  if (action != PlayerAction::rsgGameChange && action != PlayerAction::rsgRefresh) {
    scene.openT9Table();
    scene.run(1'500, [&] { return table.connected() && table.wallet() && table.activeTableID(); });
  }
  std::vector<double> longest;
  for (auto _ : state) {
    for (int repeat = 0; repeat < ActionScene::kRepeats; ++repeat) {
      double turn = -1;
      switch (action) {
        case PlayerAction::rsgGameChange:
        case PlayerAction::rsgRefresh:
          scene.holdRsgRound();
          scene.run(500);
          if (!ledger.reviewGame()) break;
          turn = scene.timed(
              [&] {
                if (action == PlayerAction::rsgGameChange) {
                  scene.reportOtherRsgGame();
                } else {
                  ledger.prepareReaderRefresh([](const slots::RsgRefreshPreparation&) {});
                }
              },
              [&] { return !ledger.savingJournal() && !ledger.reviewGame(); });
          break;
        case PlayerAction::ladderStart:
          table.stopBudget();
          scene.run(300);
          turn = scene.timed([&] { (void)table.startBudget(t9Plan(jix::baccarat::JixBaccaratStakeStyle::ladder)); },
                             [&] { return !table.ladderRecording() && table.activeLadderRun().has_value(); });
          break;
        case PlayerAction::manualBet: {
          if (!table.activeLadderRun()) {
            (void)table.startBudget(t9Plan(jix::baccarat::JixBaccaratStakeStyle::ladder));
            scene.run(300);
          }
          scene.activeRound(false);
          scene.run(1'000, [&] {
            const auto entry = table.currentGuideEntry();
            return entry && entry->roundID == scene.roundID() && table.canConfirmManualBet();
          });
          const auto entry = table.currentGuideEntry();
          if (!entry || !entry->stakeCents || !table.canConfirmManualBet()) break;
          turn = scene.timed(
              [&] { (void)table.confirmManualBet(entry->tableID, entry->roundID, entry->side, *entry->stakeCents); },
              [&] { return !table.manualBetRecording() && table.ladderJournal().hasPending(); });
          scene.activeRound(true);
          scene.run(500, [&] { return !table.ladderJournal().hasPending(); });
          break;
        }
        case PlayerAction::historyRetry:
          turn = scene.timed([&] { (void)table.retryHistorySave(); }, [&] { return !table.historyRetrying(); });
          break;
      }
      if (turn < 0) {
        state.SkipWithError("the action did not come to its end");
        return;
      }
      longest.push_back(turn);
    }
  }
  const double worst = longest.empty() ? 0 : *std::max_element(longest.begin(), longest.end());
  state.counters["longestTurnMs"] = worst;
  state.counters["medianActionTurnMs"] = percentile(longest, 0.5);
  state.counters["rsgRecords"] = static_cast<double>(ledger.records().size());
  state.counters["rsgJournal"] = static_cast<double>(ledger.unresolvedCount());
  state.counters["baccaratRecords"] = static_cast<double>(table.records().size());
  state.counters["ladderRuns"] = static_cast<double>(table.ladderJournal().runs.size());
  state.SetLabel(worst < kFrameMs ? "longest<16ms met" : "longest<16ms MISSED");
}
BENCHMARK(PlayerActionTurns)
    ->ArgName("action")
    ->Arg(static_cast<int>(PlayerAction::rsgGameChange))
    ->Arg(static_cast<int>(PlayerAction::rsgRefresh))
    ->Arg(static_cast<int>(PlayerAction::ladderStart))
    ->Arg(static_cast<int>(PlayerAction::manualBet))
    ->Arg(static_cast<int>(PlayerAction::historyRetry))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Milliseconds from making the session until its workspace is usable, the loop running meanwhile.
double startUpMs(const std::filesystem::path& data, bool withPlanHistory) {
  Workbench bench(data, withPlanHistory);
  if (!bench.session) return -1;
  const auto start = bench.sessionStart;
  TimedLoop loop;
  bench.scheduler.post([&] { bench.session->prepareMemberWorkspace(); });
  loop.runUntil(start + std::chrono::seconds(60), [&] { return bench.session->memberWorkspaceReady(); });
  if (!bench.session->memberWorkspaceReady()) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void StartUpToWorkspace(benchmark::State& state) {
  const auto& full = fullProfileFolder();
  const auto empty = makeTemporaryFolder("jix-empty-profile-bench");
  std::vector<double> fullMs;
  std::vector<double> emptyMs;
  // The process's first start-up pays for what is made once per process (the network monitor, the
  // compiled patterns): neither profile is charged for it.
  (void)storedPlanHistory();
  (void)startUpMs(empty, false);
  for (auto _ : state) {
    // Each start-up runs just after the previous session was torn down, and what that teardown
    // leaves behind weighs on the next one: run always after the full one, the empty start-up
    // measured slower than the full. The order alternates, so both follow each equally often.
    const bool fullFirst = fullMs.size() % 2 == 1;
    if (fullFirst) fullMs.push_back(startUpMs(full, true));
    emptyMs.push_back(startUpMs(empty, false));
    if (!fullFirst) fullMs.push_back(startUpMs(full, true));
    if (emptyMs.back() < 0 || fullMs.back() < 0) {
      state.SkipWithError("a workspace did not become ready");
      break;
    }
    state.SetIterationTime(fullMs.back() / 1'000);
  }
  if (!empty.empty()) std::filesystem::remove_all(empty);
  if (fullMs.empty()) return;
  const double fullMedian = percentile(fullMs, 0.5);
  const double emptyMedian = percentile(emptyMs, 0.5);
  const double ratio = emptyMedian > 0 ? fullMedian / emptyMedian : 0;
  state.counters["fullStartUpMs"] = fullMedian;
  state.counters["emptyStartUpMs"] = emptyMedian;
  state.counters["startUpRatio"] = ratio;
  state.SetLabel(ratio <= kStartUpRatioGoal ? "ratio<=1.2 met" : "ratio<=1.2 MISSED");
}
// A fixed count: the workspace is ready long before the ledgers finish reading in the background,
// and each session's end waits for those reads, so a timed minimum would run for minutes.
BENCHMARK(StartUpToWorkspace)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// How long the window waits when the user quits (argument 0: the session's end) or switches to an
// empty profile (argument 1) just after opening the full profile, while its files are still being
// read, with a report of each ledger and a table result waiting for those reads: the reads still
// running, the reports applied and what they changed written.
void QuitOrSwitchDuringTheLoad(benchmark::State& state) {
  const bool quit = state.range(0) == 0;
  const std::string nonce(48, 'a');
  std::vector<double> waits;
  std::int64_t spin = 0;
  for (auto _ : state) {
    Workbench bench(fullProfileFolder(), true);
    if (!bench.session) {
      state.SkipWithError("the session could not be made");
      return;
    }
    auto& session = *bench.session;
    session.prepareMemberWorkspace();
    const std::int64_t now = bench.clock.nowMs();
    ++spin;
    const bool rsgTaken = session.rsgRounds()
                              .receive(rsgReport(nonce, rsgRecord(3'000'000 + spin, now - 500), now),
                                       "https://" + kRsgHost, jix::platform::Url::parse(kRsgGameUrl), nonce)
                              .accepted();
    const bool companionTaken =
        session.companion()
            .receive(companionReport(nonce, {companionRecord(2'000'000 + spin, now - 300)}, now), "https://" + kAtgHost,
                     nonce)
            .accepted();
    auto presence = jix::bench::baccaratMessage(nonce, "presence");
    auto result = jix::bench::baccaratMessage(nonce, "table");
    result["tableId"] = kActiveTable;
    result["activeTableId"] = kActiveTable;
    result["roundId"] = std::to_string(400'000'000 + spin);
    result["gameStatus"] = 107;
    result["result"] =
        json::Value::parse(jix::baccarat::T9BaccaratResult{{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"}.toJson().dump());
    presence["checkedAt"] = now;
    result["checkedAt"] = now;
    const web::FrameRef frame{web::WebViewId{1}, kMainFrame};
    const bool tableTaken = session.baccarat().receive(presence, kT9Origin, kT9Table, nonce, frame) &&
                            session.baccarat().receive(result, kT9Origin, kT9Table, nonce, frame);
    if (!rsgTaken || !companionTaken || !tableTaken || !session.rsgRounds().loading() ||
        !session.companion().loading() || !session.baccarat().historyLoading()) {
      state.SkipWithError("the reports were not kept for the loads");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    if (quit) {
      bench.session.reset();
    } else {
      bench.profiles.key = "fedcba9876543210fedcba98";
      session.prepareMemberWorkspace();
    }
    waits.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(waits.back() / 1'000);
  }
  if (waits.empty()) return;
  state.counters["longestWaitMs"] = *std::max_element(waits.begin(), waits.end());
  state.counters["medianWaitMs"] = percentile(waits, 0.5);
}
// A fixed count: each run opens the full profile anew.
BENCHMARK(QuitOrSwitchDuringTheLoad)
    ->ArgName("switch")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace
