// The automatic action journal's document: whatever it holds, the journal reads it as one
// pending action, as empty or as unreadable without a crash. Nothing else may be reserved over a
// document that is not empty, and such a refusal leaves it exactly as it was; a pending action
// that was read as reserved or dispatching can be resolved, after which the journal is empty.

#include <cstdlib>
#include <string>

#include "automation/jix_pending_action_journal.hpp"
#include "automation/journal_test_support.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using Journal = jix::automation::JixPendingActionJournal;

constexpr std::string_view kFolder = "journal";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string document(jix::fuzz::text(data, size));
  const std::string name(Journal::kDocumentName);
  jix::fuzz::clearDirectory(kFolder);
  jix::fuzz::putFile(kFolder, name, document);
  Journal journal(jix::fuzz::scratchDirectory() + "/" + std::string(kFolder), jix::fuzz::noSyncCalls());
  const auto state = journal.state();
  const auto delivery = journal.deliveryState();
  (void)journal.recovery("player.one", "baccarat-bet");
  (void)journal.recovery("player.one", "slot-spin");
  if ((state.kind == Journal::State::Kind::pending) != state.action.has_value()) std::abort();

  if (state.kind == Journal::State::Kind::empty) return 0;
  const auto other = jix::automation::test::baccaratBet();
  if (!state.action || !(*state.action == other)) {
    if (journal.reserve(other).ok()) std::abort();
    if (jix::fuzz::readScratchFile(kFolder, name) != document) std::abort();
  }
  // A reserved action is taken back, a dispatched one settled; either empties the journal.
  if (state.action &&
      (delivery == Journal::DeliveryState::reserved || delivery == Journal::DeliveryState::dispatching)) {
    const auto resolved = delivery == Journal::DeliveryState::reserved ? journal.resolveReserved(*state.action)
                                                                       : journal.resolve(*state.action);
    if (!resolved.ok() || journal.state().kind != Journal::State::Kind::empty) std::abort();
  }
  return 0;
}
