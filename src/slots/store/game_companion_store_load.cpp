#include <memory>
#include <mutex>
#include <utility>

#include "platform/read_turns.hpp"
#include "slots/store/game_companion_store.hpp"

namespace jix::slots {

void GameCompanionStore::configureStorage(std::optional<SlotLedgerFolder::Location> location) {
  location_ = std::move(location);
  if (!location_) return;
  loading_ = true;
  wantedLoad_ = profileGeneration_;
  // The reading time is the switch's, as if the files were read at once.
  writer_.submit([this, location = *location_, generation = profileGeneration_, now = clock_.nowMs(),
                  alive = std::weak_ptr<int>(alive_)] {
    if (wantedLoad_ != generation) return;
    const auto turn = platform::ReadTurns::shared().takeWhile([&] { return wantedLoad_ == generation; });
    if (!turn) return;
    // The main thread leaves the folder to the writer while a job may run: it waits for the
    // writer before it closes the folder or writes through it itself.
    auto loaded = readProfile(folder_, location, now);
    loaded.generation = generation;
    {
      std::lock_guard lock(saveMutex_);
      finishedLoad_ = std::move(loaded);
    }
    scheduler_.post([this, alive] {
      if (alive.expired()) return;
      auto batch = changes_.batch();
      if (applyFinishedLoad()) changes_.markChanged();
    });
  });
}

GameCompanionStore::LoadedLedger GameCompanionStore::readProfile(SlotLedgerFolder& folder,
                                                                 const SlotLedgerFolder::Location& location,
                                                                 std::int64_t now) {
  LoadedLedger ledger;
  ledger.unreadable = true;
  // A second process holding this profile gets the unreadable path: it must never rewrite the
  // files from its own memory over the holder's.
  if (folder.open(location) != SlotLedgerFolder::OpenStatus::opened) return ledger;
  std::optional<SlotHistoryFile> state;
  std::optional<std::vector<ReaderRecord>> rounds;
  std::string bytes;
  switch (folder.read(SlotLedgerFolder::kStateName, bytes)) {
    case SlotLedgerFolder::ReadStatus::missing: break;
    case SlotLedgerFolder::ReadStatus::failed: return ledger;
    case SlotLedgerFolder::ReadStatus::ok:
      state = SlotHistoryFile::decode(bytes);
      if (!state) return ledger;
      break;
  }
  switch (folder.read(SlotLedgerFolder::kRoundsName, bytes)) {
    case SlotLedgerFolder::ReadStatus::missing: break;
    case SlotLedgerFolder::ReadStatus::failed: return ledger;
    case SlotLedgerFolder::ReadStatus::ok:
      rounds = decodeRecordList(bytes);
      if (!rounds) return ledger;
      break;
  }
  auto contents = SlotLedgerAcceptance::combine(state, rounds, now);
  if (!contents) return ledger;
  ledger.unreadable = false;
  ledger.recordIndex = indexOf(contents->records);
  ledger.records = std::move(contents->records);
  ledger.pending = std::move(contents->pending);
  // Encodes and indexes each held round: the larger part of the work after decoding.
  ledger.unresolved = std::move(contents->unresolved);
  ledger.reviewAllGames = std::move(contents->reviewAllGames);
  ledger.rewrite = state && !contents->compatibilityCurrent;
  return ledger;
}

bool GameCompanionStore::applyFinishedLoad() {
  std::optional<LoadedLedger> loaded;
  {
    std::lock_guard lock(saveMutex_);
    loaded.swap(finishedLoad_);
  }
  // A load of a profile the ledger has left since is dropped.
  if (!loaded || !loading_ || loaded->generation != profileGeneration_) return false;
  loading_ = false;
  if (loaded->unreadable) {
    markCorrupt();
  } else {
    // Moves only: everything that costs was done on the writer.
    replaceRecords(std::move(loaded->records), std::move(loaded->recordIndex));
    journalPending_ = std::move(loaded->pending);
    unresolved_ = std::move(loaded->unresolved);
    reviewAllGames_ = std::move(loaded->reviewAllGames);
    unresolvedCount_ = unresolved_.size();
    // A round that was open when the files were last written was interrupted.
    if (journalPending_) {
      journalPending_->review = true;
      if (!journalPending_->reason) journalPending_->reason = "interrupted";
      reviewLatched_ = true;
      state_ = "review";
    }
    if (loaded->rewrite) {
      markRoundsDirty();
      saveInBackground();
    }
  }
  replayDeferred();
  return true;
}

bool GameCompanionStore::finishLoad() {
  // Without kept calls the load would change nothing a switch or the end writes.
  if (!loading_ || deferred_.empty()) return false;
  writer_.wait();
  return applyFinishedLoad();
}

void GameCompanionStore::replayDeferred() {
  if (deferred_.empty()) return;
  auto calls = std::move(deferred_);
  deferred_.clear();
  // The calls are applied from the connection the load started with, each at the time it came.
  resetLiveView();
  for (const auto& call : calls) {
    replayNow_ = call.at;
    switch (call.kind) {
      case DeferredCall::Kind::packet: merge(*call.packet, call.at); break;
      case DeferredCall::Kind::disconnect: endConnection(); break;
      case DeferredCall::Kind::staleness: (void)markStale(); break;
    }
  }
  replayNow_.reset();
}

}  // namespace jix::slots
