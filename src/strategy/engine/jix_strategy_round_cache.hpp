#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "strategy/engine/jix_strategy_feeds.hpp"
#include "strategy/engine/jix_strategy_rounds.hpp"

namespace jix::strategy {

// The RSG ledger's verified rounds of one game as the context factory last converted them. A
// context is made for every reader message; at the ledger's cap, copying and converting its tens
// of thousands of records each time would cost milliseconds, so the rounds are kept between
// messages and only the records the ledger appended are converted. Whenever the ledger's list
// changed in another way (its lineage changed), the game or the scope changed, or the ledger
// cannot say, everything is read again.
class JixStrategyRoundCache {
 public:
  struct Rounds {
    JixStrategyRounds rounds;
    // The ledger holds records of the game that are not verified.
    bool hasExcluded = false;
  };

  [[nodiscard]] Rounds rsgRounds(const JixStrategyRsgFeed& ledger, const std::string& game, const std::string& scope);

 private:
  static JixStrategyRound round(const JixStrategyRsgFeed::Record& record, const std::string& scope);

  std::string game_;
  std::string scope_;
  std::uint64_t lineage_ = 0;
  std::uint64_t review_ = 0;
  std::uint64_t first_ = 0;
  std::uint64_t end_ = 0;
  JixStrategyRounds rounds_;
  std::deque<std::uint64_t> positions_;  // of each of rounds_
  std::deque<std::uint64_t> held_;       // positions of the game's records that are not verified
};

}  // namespace jix::strategy
