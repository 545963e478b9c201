#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jix::strategy {

// One verified, settled round as the plans see it. Times are ms since 1970, money is cents.
struct JixStrategyRound {
  std::string id;
  std::string scope;
  std::int64_t startedAt = 0;
  std::int64_t settledAt = 0;
  std::int64_t cost = 0;
  std::int64_t payout = 0;
  std::optional<std::string> winner;
  std::optional<std::string> mode;
  bool freeGame = false;

  [[nodiscard]] bool slotValid() const;
  [[nodiscard]] bool baccaratValid() const;

  friend bool operator==(const JixStrategyRound&, const JixStrategyRound&) = default;
};

// The rounds of a context: a list that copies in constant time and that its producer extends at
// the end and trims at the front without rebuilding it. Contexts are made for every reader message
// over a ledger of tens of thousands of rounds, and the store keeps the last one; sharing the
// rounds is what keeps a message's cost proportional to what it added.
//
// Copies share their rounds until one of them diverges. Lists of one `lineage()` agree on every
// round they both hold, each at the same `position`: a reader that kept what it derived from an
// earlier list of the same lineage only has to take the rounds after those it saw, and drop those
// now before `firstPosition()`. Any other change (a round replaced or removed in the middle, a
// list built anew) gives a new lineage.
class JixStrategyRounds {
 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = JixStrategyRound;
    using difference_type = std::ptrdiff_t;
    using pointer = const JixStrategyRound*;
    using reference = const JixStrategyRound&;

    const_iterator() = default;
    reference operator*() const { return (*rounds_)[index_]; }
    pointer operator->() const { return &(*rounds_)[index_]; }
    reference operator[](difference_type offset) const { return *(*this + offset); }
    const_iterator& operator++() { return *this += 1; }
    const_iterator operator++(int) {
      auto old = *this;
      ++*this;
      return old;
    }
    const_iterator& operator--() { return *this -= 1; }
    const_iterator operator--(int) {
      auto old = *this;
      --*this;
      return old;
    }
    const_iterator& operator+=(difference_type offset) {
      index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + offset);
      return *this;
    }
    const_iterator& operator-=(difference_type offset) { return *this += -offset; }
    friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
    friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
    friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }

   private:
    friend class JixStrategyRounds;
    // An index rather than a deque iterator: appending through another copy of the list must not
    // invalidate a loop over this one.
    const_iterator(const std::deque<JixStrategyRound>* rounds, std::size_t index) : rounds_(rounds), index_(index) {}
    const std::deque<JixStrategyRound>* rounds_ = nullptr;
    std::size_t index_ = 0;
  };
  using value_type = JixStrategyRound;
  using iterator = const_iterator;

  JixStrategyRounds() = default;
  JixStrategyRounds(std::initializer_list<JixStrategyRound> rounds);
  JixStrategyRounds(std::vector<JixStrategyRound> rounds);  // NOLINT(google-explicit-constructor)

  [[nodiscard]] std::size_t size() const { return last_ - first_; }
  [[nodiscard]] bool empty() const { return first_ == last_; }
  [[nodiscard]] const_iterator begin() const { return {rounds(), first_}; }
  [[nodiscard]] const_iterator end() const { return {rounds(), last_}; }
  [[nodiscard]] const JixStrategyRound& operator[](std::size_t index) const { return (*rounds())[first_ + index]; }
  [[nodiscard]] const JixStrategyRound& front() const { return (*this)[0]; }
  [[nodiscard]] const JixStrategyRound& back() const { return (*this)[size() - 1]; }

  void push_back(JixStrategyRound round);  // NOLINT(readability-identifier-naming): a list's own verb
  // Forgets the oldest `count` rounds (all when there are fewer).
  void dropFront(std::size_t count);
  void clear();

  // 0 for a list that never held a round.
  [[nodiscard]] std::uint64_t lineage() const { return storage_ ? storage_->lineage : 0; }
  // The producer's word that no id is at two positions of this lineage, so that a round after a
  // position is known to share no id with the rounds before it. It stays with the lineage and
  // with every list split from it; a list without rounds cannot take it.
  void promiseUniqueIds() {
    if (storage_) storage_->uniqueIds = true;
  }
  [[nodiscard]] bool uniqueIds() const { return storage_ && storage_->uniqueIds; }
  // The position of the first round within the lineage; the round at index i is at
  // `firstPosition() + i`.
  [[nodiscard]] std::uint64_t firstPosition() const { return storage_ ? storage_->base + first_ : 0; }

  friend bool operator==(const JixStrategyRounds& a, const JixStrategyRounds& b);

 private:
  struct Storage {
    std::uint64_t lineage = 0;
    std::uint64_t base = 0;  // the position of rounds[0]
    // Set once a compacted copy carries the lineage on: appending here could then put two
    // different rounds at one position of the lineage.
    bool sealed = false;
    bool uniqueIds = false;
    std::deque<JixStrategyRound> rounds;
  };

  [[nodiscard]] const std::deque<JixStrategyRound>* rounds() const { return storage_ ? &storage_->rounds : nullptr; }
  // Gives this list storage of its own, under a new lineage, holding its current rounds.
  void diverge();

  std::shared_ptr<Storage> storage_;
  std::size_t first_ = 0;  // indices into storage_->rounds
  std::size_t last_ = 0;
};

}  // namespace jix::strategy
