#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baccarat/store/baccarat_store.hpp"
#include "platform/clock.hpp"
#include "platform/defaults.hpp"
#include "support/baccarat_events.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/temp_dir.hpp"

namespace jix::test {

// A real baccarat store fed by an H5 reader on a fake clock, and the eight tables the panel tests
// and screenshots share:
//
//   11  banker dragon of 4, betting open        12  player dragon of 6, betting stopped
//   13  single jump of 4, betting open          14  banker dragon of 4, betting open
//   15  banker heavy 7/10, betting open         16  no pattern, betting open
//    7  the game's table, result published      18  banker dragon of 3, but silent for 16 s
//
// Ranked under "all": 11, 13, 14 (open shapes of equal length, by id), 15 (heavy), 12 (not open).
//
// By default the store has a test build's features and the reader is the H5 test client; the
// product build's features with the legacy client on the production origin can be chosen.
class BaccaratPanelFixture {
 public:
  static constexpr std::int64_t kStart = 1'700'000'000'000;
  static constexpr std::int64_t kActiveTable = 7;

  enum class Client { h5, legacy };

  explicit BaccaratPanelFixture(baccarat::BaccaratStore::Features features = {}, Client client = Client::h5)
      : client_(client), store_(clock_, scheduler_, origins(), (temp_.path() / "data").string(), features) {}

  [[nodiscard]] baccarat::BaccaratStore& store() { return store_; }
  [[nodiscard]] platform::FakeClock& clock() { return clock_; }
  [[nodiscard]] platform::ManualScheduler& scheduler() { return scheduler_; }
  [[nodiscard]] platform::MemoryDefaults& defaults() { return defaults_; }

  static platform::BaccaratOrigins origins() {
    return {"https://t9.example",  "https://t9-test.example", kH5,
            "https://dg.example",  "https://dg-m.example",    "https://dg-cdn.example",
            "https://mt1.example", "https://mt2.example"};
  }

  // A DG table page's reader showing table 7, with one report of that table.
  bool connectDG() {
    const std::string origin = "https://dg.example";
    const std::string frame = origin + "/ddnewpc/index.html";
    const auto post = [&](const platform::json::Value& body) {
      return store_.receive(body, origin, frame, nonce(), kReaderFrame);
    };
    return post(events().message("presence", "DG")) && post(events().heartbeat(kActiveTable, "DG")) &&
           post(events().tableEvent(kActiveTable, "202401010001R1", 101, std::nullopt, std::nullopt, "DG"));
  }

  // Sends `body` as the fixture's client, marked as that client's.
  bool send(platform::json::Value body) {
    if (client_ == Client::legacy) {
      return store_.receive(body, kT9, std::string(kT9) + std::string(baccarat::BaccaratStore::path), nonce(),
                            kReaderFrame);
    }
    body["h5"] = true;
    return store_.receive(body, kH5, std::string(kH5) + "/", nonce(), kReaderFrame);
  }

  // A present, hooked and online reader showing table 7.
  bool connect() { return send(events().message("presence")) && heartbeat(); }

  bool heartbeat(std::int64_t activeTable = kActiveTable) { return send(events().heartbeat(activeTable)); }

  // One H5 table report with its road; a result is only taken for the shown table.
  bool table(std::int64_t id, const std::string& round, int status, const std::vector<std::string>& road,
             const std::optional<baccarat::T9BaccaratResult>& result = std::nullopt) {
    auto body = events().tableEvent(id, round, status, result);
    body["road"] = road;
    body["roadStatus"] = "valid";
    return send(body);
  }

  // `count` more published rounds of the shown table, one a second, alternating player and banker;
  // each becomes a record. True when the store took every message.
  bool recordRounds(int count) {
    bool taken = true;
    for (int round = 1; round <= count && taken; ++round) {
      const bool banker = round % 2 == 0;
      ownRoad_.push_back(banker ? "banker" : "player");
      clock_.advanceMs(1'000);
      taken = heartbeat() &&
              table(kActiveTable, std::to_string(5000 + round), 107, ownRoad_, banker ? bankerWin() : playerWin());
    }
    return taken;
  }

  // The eight tables above; true when the store took every message.
  bool eightTables() {
    const std::string b = "banker";
    const std::string p = "player";
    bool taken = connect() && table(18, "1018", 101, {b, b, b});
    clock_.advanceMs(16'000);
    taken = taken && heartbeat();
    taken = taken && table(kActiveTable, "1007", 107, {p, p, b}, bankerWin());
    taken = taken && table(11, "1011", 101, {b, b, b, b});
    taken = taken && table(12, "1012", 103, {p, p, p, p, p, p});
    taken = taken && table(13, "1013", 101, {b, p, b, p});
    taken = taken && table(14, "1014", 101, {b, b, b, b});
    taken = taken && table(15, "1015", 101, {b, p, b, b, p, b, b, p, b, b});
    taken = taken && table(16, "1016", 101, {b, p, p, b});
    return taken;
  }

 private:
  static constexpr const char* kH5 = "https://t9-h5.example";
  static constexpr const char* kT9 = "https://t9.example";
  static inline const platform::web::FrameRef kReaderFrame{platform::web::WebViewId{1}, 4'294'967'297};

  [[nodiscard]] static std::string nonce() { return std::string(48, 'a'); }
  [[nodiscard]] BaccaratEvents events() const { return {clock_, nonce()}; }

  Client client_;
  std::vector<std::string> ownRoad_;
  platform::FakeClock clock_{kStart};
  platform::ManualScheduler scheduler_{clock_};
  TempDir temp_;
  platform::MemoryDefaults defaults_;
  baccarat::BaccaratStore store_;
};

}  // namespace jix::test
