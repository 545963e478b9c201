// Each store that reads a profile on its writer keeps what it accepts while the read is under way:
// a profile switch or the store's end at any moment of a load or a save leaves every accepted
// record in the files of the profile it was accepted for, in its order, and the files whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "baccarat/store/baccarat_store.hpp"
#include "platform/json.hpp"
#include "platform/url.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/slot_ledger_fixtures.hpp"
#include "support/baccarat_events.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/pump_until.hpp"
#include "support/temp_dir.hpp"

// A namespace of its own: the test programs are built in unity batches.
namespace jix::ledger_loads {
namespace {

using Value = platform::json::Value;

const std::string kNonce(48, 'a');

// What every store of a run shares: the clock, the scheduler its notices come back through, and
// the data folder.
struct Environment {
  platform::FakeClock clock{1'700'000'000'000};
  platform::ManualScheduler scheduler{clock};
  test::TempDir data;
};

// The ids of a store's records, in its order.
std::vector<std::string> idsOf(const auto& records) {
  std::vector<std::string> ids;
  for (const auto& record : records) ids.push_back(record.id());
  return ids;
}

// Each ledger below: open() makes the store, send(n) has it accept the n-th settled spin or table
// result and answers the record's id (nothing when it was refused), and readBack(key) the ids a
// fresh store reads from that profile's files, in its order.

class RsgLedger {
 public:
  explicit RsgLedger(Environment& environment) : environment_(environment) {}

  void open() { store_.emplace(policy_, environment_.clock, environment_.scheduler, folder()); }
  void close() { store_.reset(); }
  void switchTo(const std::string& key) { store_->switchMember(key, std::nullopt); }
  void flush() { store_->flushSaves(); }
  [[nodiscard]] bool loading() const { return store_->loading(); }

  std::optional<std::string> send(int n) {
    environment_.clock.advanceMs(1'000);
    const auto now = environment_.clock.nowMs();
    const std::string serial = "S" + std::to_string(n);
    const Value record{{"game", "PowerOfThor"}, {"version", "4.0.3"},
                       {"serial", serial},      {"before", 1'000},
                       {"after", 900},          {"cost", 100},
                       {"payout", 0},           {"net", -100},
                       {"freeGame", false},     {"startedAt", now - 500},
                       {"settledAt", now}};
    const Value body{{"channel", "jix:rsg-rounds"},
                     {"protocolVersion", 1},
                     {"nonce", kNonce},
                     {"frameID", "frame1"},
                     {"game", "PowerOfThor"},
                     {"version", "4.0.3"},
                     {"hooked", true},
                     {"roomHistoryAvailable", false},
                     {"phase", "observing"},
                     {"records", Value::array({record})},
                     {"checkedAt", now}};
    if (!store_->receive(body, kOrigin, platform::Url::parse(kOrigin + "/Web/SlotGame5?dir=PowerOfThor"), kNonce)) {
      return std::nullopt;
    }
    return "PowerOfThor:" + serial;
  }

  std::vector<std::string> readBack(const std::string& key) {
    slots::RsgRoundStore fresh(policy_, environment_.clock, environment_.scheduler, folder());
    fresh.switchMember(key, std::nullopt);
    fresh.flushSaves();
    EXPECT_FALSE(fresh.storageCorrupt()) << key;
    return idsOf(fresh.records());
  }

 private:
  inline static const std::string kOrigin = "https://rsg-web07.rsg.example";

  [[nodiscard]] std::string folder() const { return environment_.data.path().string(); }

  Environment& environment_;
  slots::RsgSourcePolicy policy_{
      slots::RsgSourcePolicy::Config{R"(^https://rsg-web[0-9]{2}\.rsg\.example$)", "rsg-res", {}}};
  std::optional<slots::RsgRoundStore> store_;
};

class CompanionLedger {
 public:
  explicit CompanionLedger(Environment& environment) : environment_(environment) {}

  void open() { store_.emplace(environment_.clock, environment_.scheduler, folder(), slots::test::origins()); }
  void close() { store_.reset(); }
  void switchTo(const std::string& key) { store_->switchMember(key, std::nullopt); }
  void flush() { store_->flushSaves(); }
  [[nodiscard]] bool loading() const { return store_->loading(); }

  // The reader in view, then a spin opened and settled under its eyes.
  std::optional<std::string> send(int n) {
    auto& clock = environment_.clock;
    clock.advanceMs(500);
    if (!take(slots::test::packet(clock.nowMs()))) return std::nullopt;
    const auto started = clock.nowMs();
    clock.advanceMs(500);
    auto running = slots::test::packet(clock.nowMs());
    running["state"] = "running";
    running["pending"] = slots::test::pending(started);
    if (!take(running)) return std::nullopt;
    auto record = slots::test::record(n, started);
    record.settledAt = started + 900;
    clock.advanceMs(500);
    auto ready = slots::test::packet(clock.nowMs());
    ready["records"].push_back(record.toJson());
    if (!take(ready)) return std::nullopt;
    return record.id();
  }

  std::vector<std::string> readBack(const std::string& key) {
    slots::GameCompanionStore fresh(environment_.clock, environment_.scheduler, folder(), slots::test::origins());
    fresh.switchMember(key, std::nullopt);
    fresh.flushSaves();
    EXPECT_FALSE(fresh.storageCorrupt()) << key;
    return idsOf(fresh.records());
  }

 private:
  bool take(const Value& body) {
    return store_->receive(body, slots::test::kThirdOrigin, slots::test::kNonce).accepted();
  }
  [[nodiscard]] std::string folder() const { return environment_.data.path().string(); }

  Environment& environment_;
  std::optional<slots::GameCompanionStore> store_;
};

class TableHistory {
 public:
  explicit TableHistory(Environment& environment) : environment_(environment) {}

  void open() { store_.emplace(environment_.clock, environment_.scheduler, origins(), folder()); }
  void close() { store_.reset(); }
  void switchTo(const std::string& key) { ASSERT_TRUE(store_->switchMember(key, std::nullopt)); }
  void flush() { store_->flushHistoryWrites(); }
  [[nodiscard]] bool loading() const { return store_->historyLoading(); }

  // The reader in view at table 7, then the final result of a round there.
  std::optional<std::string> send(int n) {
    environment_.clock.advanceMs(1'000);
    const test::BaccaratEvents events{environment_.clock, kNonce};
    const std::string round = std::to_string(1'000 + n);
    if (!take(events.message("presence")) || !take(events.heartbeat()) ||
        !take(events.tableEvent(7, round, 107, test::bankerWin()))) {
      return std::nullopt;
    }
    return "7:" + round;
  }

  std::vector<std::string> readBack(const std::string& key) {
    baccarat::BaccaratStore fresh(environment_.clock, environment_.scheduler, origins(), folder());
    EXPECT_TRUE(fresh.switchMember(key, std::nullopt));
    fresh.flushHistoryWrites();
    EXPECT_FALSE(fresh.historySaveFailed()) << key;
    return idsOf(fresh.records());
  }

 private:
  inline static const std::string kOrigin = "https://t9.example";

  static platform::BaccaratOrigins origins() {
    return {kOrigin,
            "https://t9-test.example",
            "https://t9-h5.example",
            "https://dg.example",
            "https://dg-m.example",
            "https://dg-cdn.example",
            "https://mt1.example",
            "https://mt2.example"};
  }
  bool take(const Value& body) {
    return store_->receive(body, kOrigin, kOrigin + "/VideoBaccarat/index.html", kNonce,
                           platform::web::FrameRef{platform::web::WebViewId{1}, 4'294'967'297});
  }
  [[nodiscard]] std::string folder() const { return environment_.data.path().string(); }

  Environment& environment_;
  std::optional<baccarat::BaccaratStore> store_;
};

template <typename Ledger>
class LedgerLoadsAtSwitchAndQuit : public testing::Test {};

using Ledgers = testing::Types<RsgLedger, CompanionLedger, TableHistory>;
TYPED_TEST_SUITE(LedgerLoadsAtSwitchAndQuit, Ledgers);

// Records are accepted while loads and saves are under way, and the store switches profile or
// ends at moments a seeded generator picks: the same steps every run, met by the writer at
// whatever point of its work it has reached.
TYPED_TEST(LedgerLoadsAtSwitchAndQuit, NothingAcceptedIsLostCrossesProfilesOrChangesOrder) {
  const std::vector<std::string> profiles{"0123456789abcdef01234567", "fedcba9876543210fedcba98"};
  Environment environment;
  TypeParam ledger(environment);
  std::mt19937 random(20'261'216);
  const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };

  std::map<std::string, std::vector<std::string>> accepted;
  std::size_t current = 0;
  int next = 0;
  int switchesDuringLoad = 0;
  int endsDuringLoad = 0;
  ledger.open();
  ledger.switchTo(profiles[current]);
  for (int step = 0; step < 120; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    switch (pick(6)) {
      case 0:
      case 1:
        for (int count = 1 + pick(3); count > 0; --count) {
          if (const auto id = ledger.send(++next)) accepted[profiles[current]].push_back(*id);
        }
        break;
      case 2:
        // Whatever came back by now.
        environment.scheduler.runPosted();
        break;
      case 3: ledger.flush(); break;
      case 4:
        switchesDuringLoad += ledger.loading() ? 1 : 0;
        current = 1 - current;
        ledger.switchTo(profiles[current]);
        break;
      case 5:
        endsDuringLoad += ledger.loading() ? 1 : 0;
        ledger.close();
        environment.scheduler.runPosted();
        ledger.open();
        current = static_cast<std::size_t>(pick(2));
        ledger.switchTo(profiles[current]);
        break;
    }
  }
  ledger.close();
  environment.scheduler.runPosted();
  EXPECT_GT(switchesDuringLoad, 0);
  EXPECT_GT(endsDuringLoad, 0);
  for (const auto& profile : profiles) {
    EXPECT_FALSE(accepted[profile].empty()) << profile;
    EXPECT_EQ(ledger.readBack(profile), accepted[profile]) << profile;
  }
}

}  // namespace
}  // namespace jix::ledger_loads
