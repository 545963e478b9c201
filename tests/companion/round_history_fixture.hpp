#pragma once

// Ledger records and profile folders for the round records page: valid companion and RSG records,
// and both ledgers' files written into a temporary data folder so that the real stores load them.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"
#include "support/temp_dir.hpp"

namespace jix::slots::test {

inline constexpr std::int64_t kHistoryNow = 1'800'000'000'000;
inline const std::string kHistoryProfile = "0123456789abcdef01234567";

// A settled spin of "sl2602" (whose spin ids are digits) on machine 77: 3.00 staked, `net` the
// result.
inline ReaderRecord companionRecord(const std::string& spin, std::int64_t settledAt, std::int64_t net = -100) {
  ReaderRecord r;
  r.game = "sl2602";
  r.version = GameCompanionStore::profiles().at("sl2602").version;
  r.room = "77";
  r.spinId = spin;
  r.before = 50'000;
  r.cost = 300;
  r.payout = 300 + net;
  r.after = r.before - r.cost + r.payout;
  r.net = net;
  r.startedAt = settledAt - 1'000;
  r.settledAt = settledAt;
  return r;
}

// A settled spin of "PowerOfThor2" with its serial, 3.00 staked; `lastSerial` when the game reported one.
inline RsgRecordedRound rsgRecord(const std::string& serial, std::int64_t settledAt, std::int64_t net = -100,
                                  std::optional<std::string> lastSerial = std::nullopt) {
  RsgRecordedRound r;
  r.game = "PowerOfThor2";
  r.version = "4.2.11";
  r.serial = serial;
  r.before = 80'000;
  r.cost = 300;
  r.payout = 300 + net;
  r.after = r.before - r.cost + r.payout;
  r.net = net;
  r.startedAt = settledAt - 2'000;
  r.settledAt = settledAt;
  r.lastSerial = std::move(lastSerial);
  return r;
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Writes both ledgers' files into a profile folder; an entry of `companionReview` or `rsgReview`
// holds that record for review.
inline void writeLedgerFiles(const std::filesystem::path& folder, const std::vector<ReaderRecord>& companion,
                             const std::vector<RsgRecordedRound>& rsg,
                             const std::vector<ReaderRecord>& companionReview = {},
                             const std::vector<RsgRecordedRound>& rsgReview = {}) {
  SlotHistoryFile state;
  state.records = companion;
  for (const auto& record : companionReview) {
    state.unresolved.push_back(SlotIncompleteRound::fromRecord(record, record.settledAt, "ambiguous"));
  }
  writeFile(folder / "slot-state-v1.json", state.encode());
  writeFile(folder / "rounds.json", encodeRecordList(companion));
  std::vector<RsgIncompleteRound> unresolved;
  for (const auto& record : rsgReview) {
    unresolved.push_back({.game = record.game,
                          .version = record.version,
                          .cost = 1.0,
                          .startedAt = record.startedAt,
                          .serial = record.serial,
                          .review = true,
                          .observedAt = record.settledAt,
                          .reason = "ambiguous"});
  }
  writeFile(folder / RsgRoundStore::kStateFile, encodeRsgHistory(rsg, 0, std::nullopt, unresolved, {}));
  writeFile(folder / RsgRoundStore::kRecordsFile, encodeRsgRecords(rsg, 0));
}

// Both ledgers of one profile, loaded from files written into a temporary data folder.
class HistoryLedgers {
 public:
  HistoryLedgers()
      : policy_(RsgSourcePolicy::Config{R"(^https://rsg-web[0-9]{2}\.rsg\.example$)", "rsg-res", {}}),
        companion_(clock_, scheduler_, dir_.path().string(), {{"sl2602", "https://slot-three.example"}}),
        rsg_(policy_, clock_, scheduler_, dir_.path().string()) {}

  [[nodiscard]] std::filesystem::path folder() const { return dir_.path() / "members" / kHistoryProfile; }

  // Writes both ledgers' files and points the stores at them.
  void load(const std::vector<ReaderRecord>& companion, const std::vector<RsgRecordedRound>& rsg,
            const std::vector<ReaderRecord>& companionReview = {},
            const std::vector<RsgRecordedRound>& rsgReview = {}) {
    writeLedgerFiles(folder(), companion, rsg, companionReview, rsgReview);
    open();
  }
  void open() {
    companion_.switchMember(kHistoryProfile, std::nullopt);
    rsg_.switchMember(kHistoryProfile, std::nullopt);
    // Both ledgers read their files on their writers; the pages are tested with them read.
    companion_.flushSaves();
    rsg_.flushSaves();
  }

  platform::FakeClock clock_{kHistoryNow};
  platform::ManualScheduler scheduler_{clock_};
  jix::test::TempDir dir_;
  RsgSourcePolicy policy_;
  GameCompanionStore companion_;
  RsgRoundStore rsg_;
};

}  // namespace jix::slots::test
