#include "strategy/store/jix_strategy_rounds.hpp"

#include <algorithm>
#include <atomic>

namespace jix::strategy {
namespace {

std::uint64_t newRoundsLineage() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Dropped rounds stay in the shared storage until they outnumber both the live rounds and this,
// so that trimming one round per message costs a copy of the list only once in many messages.
constexpr std::size_t kCompactAfter = 1'024;

}  // namespace

JixStrategyRounds::JixStrategyRounds(std::initializer_list<JixStrategyRound> rounds)
    : JixStrategyRounds(std::vector<JixStrategyRound>(rounds)) {}

JixStrategyRounds::JixStrategyRounds(std::vector<JixStrategyRound> rounds) {
  if (rounds.empty()) return;
  storage_ = std::make_shared<Storage>();
  storage_->lineage = newRoundsLineage();
  storage_->rounds.assign(std::make_move_iterator(rounds.begin()), std::make_move_iterator(rounds.end()));
  last_ = storage_->rounds.size();
}

void JixStrategyRounds::diverge() {
  auto own = std::make_shared<Storage>();
  own->lineage = newRoundsLineage();
  own->base = firstPosition();
  own->uniqueIds = uniqueIds();
  if (storage_) own->rounds.assign(storage_->rounds.begin() + first_, storage_->rounds.begin() + last_);
  storage_ = std::move(own);
  first_ = 0;
  last_ = storage_->rounds.size();
}

void JixStrategyRounds::push_back(JixStrategyRound round) {
  // Another copy that appended first owns the positions after ours: this list goes its own way.
  if (!storage_ || storage_->sealed || last_ != storage_->rounds.size()) diverge();
  storage_->rounds.push_back(std::move(round));
  ++last_;
}

void JixStrategyRounds::dropFront(std::size_t count) {
  first_ += std::min(count, size());
  if (!storage_ || first_ < kCompactAfter || first_ < size()) return;
  if (storage_.use_count() == 1) {
    storage_->rounds.erase(storage_->rounds.begin(), storage_->rounds.begin() + static_cast<std::ptrdiff_t>(first_));
    storage_->base += first_;
    last_ -= first_;
    first_ = 0;
    return;
  }
  // Shared: the copy carries the lineage on and the old storage takes no more rounds.
  auto compact = std::make_shared<Storage>();
  compact->lineage = storage_->lineage;
  compact->base = firstPosition();
  compact->uniqueIds = storage_->uniqueIds;
  compact->rounds.assign(storage_->rounds.begin() + first_, storage_->rounds.begin() + last_);
  storage_->sealed = true;
  storage_ = std::move(compact);
  first_ = 0;
  last_ = storage_->rounds.size();
}

void JixStrategyRounds::clear() {
  storage_.reset();
  first_ = last_ = 0;
}

bool operator==(const JixStrategyRounds& a, const JixStrategyRounds& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace jix::strategy
