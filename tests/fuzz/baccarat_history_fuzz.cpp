// The round history file of a baccarat origin: any content is loaded or refused (and then blocks
// the next write) without a crash, and a loaded history merges into memory and is written again.
//
// The first byte picks the origin's platform, whose round ids differ; the rest is the file.

#include <cstdlib>
#include <string>

#include "baccarat/store/baccarat_history_file.hpp"
#include "baccarat/store/baccarat_round_records.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using namespace jix::baccarat;

constexpr std::string_view kDirectory = "history";
constexpr std::string_view kName = "t9-public-test-legacy-v1.json";
const std::string kOrigin = "https://t9-legacy.example";
// The reading's time: the fixtures' observations lie before it.
constexpr std::int64_t kNow = 1'800'000'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto platform = static_cast<JixBaccaratPlatform>(data[0] % 6);
  jix::fuzz::clearDirectory(kDirectory);
  jix::fuzz::putFile(kDirectory, kName, jix::fuzz::text(data + 1, size - 1));
  BaccaratHistoryFile file(jix::fuzz::noSyncCalls());
  file.setLocation(BaccaratHistoryFile::Location{jix::fuzz::scratchDirectory(), std::string(kDirectory)});
  file.select(std::string(kName), kOrigin, platform);
  const auto history = file.load(kNow);
  if (!history) return 0;
  if (history->origin != kOrigin || history->records.size() > BaccaratRoundRecords::kMaxRecords) std::abort();
  const auto merged = BaccaratHistoryFile::merge(BaccaratRoundRecords{}, history, kOrigin);
  if (merged.document.records.size() != history->records.size()) std::abort();
  // A file that loaded is written again, and what was written loads.
  if (!file.save(BaccaratRoundRecords{}, kNow)) std::abort();
  if (!file.load(kNow)) std::abort();
  return 0;
}
