// The slot companion ledger's two files of a profile: whatever they hold, the store loads them or
// refuses them without a crash. Refused files are never written over; loaded ones are saved again,
// and what was saved loads to the same ledger.
//
// The first byte says which of the state file and the record list exist; the rest, split at NUL
// bytes, gives their contents.

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/clock.hpp"
#include "slots/store/game_companion_store.hpp"
#include "slots/store/slot_ledger_files.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace {

using jix::slots::GameCompanionStore;
using jix::slots::SlotLedgerFolder;

const std::string kProfileKey = "0123456789abcdef01234567";
const std::string kFolder = "slots/members/" + kProfileKey;
// The reading's time: later than anything the fixtures hold.
constexpr std::int64_t kNow = 1'800'000'000'000;

std::map<std::string, std::string> origins() {
  return {{"golden-seth", "https://atg.example"},
          {"egyptian-mythology", "https://atg.example"},
          {"sl2602", "https://slot-three.example"}};
}

struct Loaded {
  bool corrupt = false;
  std::vector<std::string> ids;
  std::size_t unresolved = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto written = jix::fuzz::putFiles(jix::fuzz::text(data, size), kFolder,
                                           {SlotLedgerFolder::kStateName, SlotLedgerFolder::kRoundsName});
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  const auto load = [&](bool saveAgain) {
    GameCompanionStore store(clock, scheduler, jix::fuzz::scratchDirectory() + "/slots", origins(), std::nullopt, false,
                             jix::fuzz::noSyncCalls());
    store.switchMember(kProfileKey, std::nullopt);
    store.flushSaves();
    Loaded loaded{store.storageCorrupt(), {}, store.unresolvedCount()};
    for (const auto& record : store.records()) loaded.ids.push_back(record.id());
    if (saveAgain && store.save() == loaded.corrupt) std::abort();
    return loaded;
  };
  const Loaded first = load(true);
  if (first.corrupt) {
    // Files the store refused stay exactly as they were, whatever it was asked to do.
    for (const auto& [name, bytes] : written) {
      if (jix::fuzz::readScratchFile(kFolder, name) != bytes) std::abort();
    }
    return 0;
  }
  const Loaded second = load(false);
  if (second.corrupt || second.ids != first.ids || second.unresolved != first.unresolved) std::abort();
  return 0;
}
