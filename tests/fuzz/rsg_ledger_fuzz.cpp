// The RSG round ledger's three files of a profile: whatever they hold, the store loads them or
// refuses them without a crash. Refused files are never written over; loaded ones (which the
// store rewrites when its two copies disagree) load again to the same ledger.
//
// The first byte says which of the state file, the record list and the older record list exist;
// the rest, split at NUL bytes, gives their contents.

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/clock.hpp"
#include "slots/store/rsg_round_store.hpp"
#include "slots/store/rsg_source_policy.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace {

using jix::slots::RsgRoundStore;

const std::string kProfileKey = "0123456789abcdef01234567";
const std::string kFolder = "rsg/members/" + kProfileKey;
constexpr std::int64_t kNow = 1'800'000'000'000;

const jix::slots::RsgSourcePolicy& policy() {
  static const jix::slots::RsgSourcePolicy made(R"(^https://rsg-web[0-9]{2}\.rsg\.example$)");
  return made;
}

struct Loaded {
  // False when the store refused the files, which also stops every save.
  bool saved = false;
  std::vector<std::string> ids;
  std::size_t unresolved = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto written =
      jix::fuzz::putFiles(jix::fuzz::text(data, size), kFolder,
                          {RsgRoundStore::kStateFile, RsgRoundStore::kRecordsFile, RsgRoundStore::kLegacyFile});
  jix::platform::FakeClock clock(kNow);
  jix::platform::ManualScheduler scheduler(clock);
  const auto load = [&] {
    RsgRoundStore store(policy(), clock, scheduler, jix::fuzz::scratchDirectory() + "/rsg", jix::fuzz::noSyncCalls());
    store.switchMember(kProfileKey, std::nullopt);
    // The load runs on the ledger's writer, and a save at load after it.
    store.flushSaves();
    Loaded loaded{false, {}, store.unresolvedCount()};
    for (const auto& record : store.records()) loaded.ids.push_back(record.id());
    loaded.saved = !store.saveFailed();
    return loaded;
  };
  const Loaded first = load();
  if (!first.saved) {
    // Files the store refused stay exactly as they were, whatever it was asked to do.
    for (const auto& [name, bytes] : written) {
      if (jix::fuzz::readScratchFile(kFolder, name) != bytes) std::abort();
    }
    return 0;
  }
  const Loaded second = load();
  if (!second.saved || second.ids != first.ids || second.unresolved != first.unresolved) std::abort();
  return 0;
}
