// The guide journal file: any content is decoded or refused without a crash; a journal the store
// would adopt is written back to the same bytes' value and survives the operations run on it
// after a load.

#include <cstdlib>

#include "baccarat/store/baccarat_guide_journal.hpp"
#include "baccarat/store/baccarat_history_file.hpp"
#include "fuzz/fuzz_support.hpp"

// A moment after anything a valid journal holds, so that every settlement is in order.
constexpr std::int64_t kLater = 4'000'000'000'000;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using jix::baccarat::BaccaratGuideJournal;
  auto journal =
      BaccaratGuideJournal::decode(jix::fuzz::text(data, size), jix::baccarat::BaccaratHistoryFile::kMaxFileBytes);
  if (!journal || !journal->valid()) return 0;
  const auto again = BaccaratGuideJournal::decode(journal->encode(), jix::baccarat::BaccaratHistoryFile::kMaxFileBytes);
  if (!again || !(*again == *journal)) std::abort();
  // A load merges the file into what memory holds, then public results settle the hints.
  BaccaratGuideJournal memory;
  memory.merge(*journal);
  memory.merge(*journal);
  for (const auto& entry : journal->entries) {
    memory.settle(entry.tableID, entry.roundID, "banker", kLater);
    memory.markConflict(entry.id());
  }
  if (!memory.valid()) std::abort();
  return 0;
}
