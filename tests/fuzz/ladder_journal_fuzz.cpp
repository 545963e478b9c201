// The ladder journal file: any content is decoded or refused without a crash; a journal the store
// would adopt is written back to the same value and survives the operations run on it after a
// load.

#include <cstdlib>

#include "baccarat/store/baccarat_history_file.hpp"
#include "baccarat/store/jix_baccarat_ladder_journal.hpp"
#include "fuzz/fuzz_support.hpp"

// A moment after anything a valid journal holds, so that every settlement is in order.
constexpr std::int64_t kLater = 4'000'000'000'000;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using jix::baccarat::JixBaccaratLadderJournal;
  constexpr auto kMaxBytes = jix::baccarat::BaccaratHistoryFile::kMaxFileBytes;
  auto journal = JixBaccaratLadderJournal::decode(jix::fuzz::text(data, size), kMaxBytes);
  if (!journal || !journal->valid()) return 0;
  const auto again = JixBaccaratLadderJournal::decode(journal->encode(), kMaxBytes);
  if (!again || !(*again == *journal)) std::abort();
  (void)journal->hasPending();
  journal->pause();
  for (const auto& run : again->runs) {
    (void)journal->run(run.id);
    for (const auto& bet : run.bets) {
      journal->settle(bet.tableID, bet.roundID, "player", kLater);
      journal->closeUnverified(bet.tableID, bet.roundID, kLater + 1);
    }
  }
  if (!journal->valid()) std::abort();
  return 0;
}
