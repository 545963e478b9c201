#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "baccarat/pages/baccarat_panel_fixture.hpp"
#include "baccarat/store/baccarat_store.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "support/baccarat_events.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/temp_dir.hpp"

namespace jix::test {

// A real baccarat store, with the panel fixture's origins, behind a T9 game page that shows table 7 and reports the
// player's balance, for the plan panel and the manual bet controls.
class BaccaratPlanFixture {
 public:
  static constexpr std::int64_t kStart = 1'700'000'000'000;
  static constexpr std::int64_t kTable = 7;

  BaccaratPlanFixture()
      : store_(clock_, scheduler_, BaccaratPanelFixture::origins(), (temp_.path() / "data").string(),
               baccarat::BaccaratStore::Features{}) {}

  [[nodiscard]] baccarat::BaccaratStore& store() { return store_; }
  [[nodiscard]] platform::FakeClock& clock() { return clock_; }
  [[nodiscard]] platform::ManualScheduler& scheduler() { return scheduler_; }
  [[nodiscard]] platform::MemoryDefaults& defaults() { return defaults_; }
  // The folder that holds "members/", where a profile switch puts the store's files.
  [[nodiscard]] std::filesystem::path dataFolder() const { return temp_.path() / "data"; }

  // A plan of target 1,000.00 and maximum loss 500.00 on T9 following `strategy`.
  static baccarat::JixBaccaratBudgetConfig plan(baccarat::JixBaccaratStakeStyle style,
                                                baccarat::JixBaccaratPlanStrategy strategy, std::int64_t fixedCents,
                                                std::vector<std::int64_t> multipliers = {1, 2, 3, 4}) {
    baccarat::JixBaccaratBudgetConfig config;
    config.targetCents = 100'000;
    config.maxLossCents = 50'000;
    config.fixedCents = fixedCents;
    config.riskBPS = 100;
    config.stakeStyle = style;
    config.strategy = strategy;
    config.ladderMultipliers = std::move(multipliers);
    return config;
  }

  bool send(const platform::json::Value& body) {
    return store_.receive(body, kT9, std::string(kT9) + "/VideoBaccarat/index.html", nonce(), kFrame);
  }

  bool connect() { return send(events().message("presence", "T9")) && heartbeat(kTable); }

  // The game page now shows `tableID`.
  bool heartbeat(std::int64_t tableID) {
    clock_.advanceMs(10);
    auto beat = events().heartbeat(tableID);
    beat["provider"] = "T9";
    return send(beat);
  }

  bool table(const std::string& round, int status,
             const std::optional<baccarat::T9BaccaratResult>& result = std::nullopt) {
    clock_.advanceMs(10);
    return send(events().tableEvent(kTable, round, status, result));
  }

  // A settled balance of table 7 (or `tableID`), read `age` ms ago; minimum 1.00, maximum 500.00.
  bool balance(std::int64_t cents, std::int64_t age = 5, std::int64_t tableID = kTable, bool settled = true) {
    clock_.advanceMs(10);
    auto bankroll = events().message("bankroll", "T9");
    const baccarat::JixBaccaratWalletSnapshot snapshot{tableID, cents, 100, 50'000, 100, settled, clock_.nowMs() - age,
                                                       "T9"};
    bankroll["bankroll"] = snapshot.toJson();
    bankroll["tableId"] = tableID;
    bankroll["activeTableId"] = kTable;
    return send(bankroll);
  }

  // A connected game on table 7, round 1001 open for bets, with a balance of 1,000.00.
  bool openTable() { return connect() && table("1001", 101) && balance(100'000); }

 private:
  static constexpr const char* kT9 = "https://t9.example";
  static inline const platform::web::FrameRef kFrame{platform::web::WebViewId{1}, 1};

  [[nodiscard]] static std::string nonce() { return std::string(48, 'a'); }
  [[nodiscard]] BaccaratEvents events() const { return {clock_, nonce()}; }

  platform::FakeClock clock_{kStart};
  platform::ManualScheduler scheduler_{clock_};
  TempDir temp_;
  platform::MemoryDefaults defaults_;
  baccarat::BaccaratStore store_;
};

}  // namespace jix::test
