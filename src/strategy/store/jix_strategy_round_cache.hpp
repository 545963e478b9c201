#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "strategy/store/jix_strategy_feeds.hpp"
#include "strategy/store/jix_strategy_rounds.hpp"

namespace jix::strategy {

// The verified rounds of the slot ledgers as the context factory last converted them. A context
// is made for every reader message; copying and converting a whole ledger each time would cost
// milliseconds at its cap, so the rounds are kept between messages.
//
// RSG: only the records the ledger appended are converted, and those it dropped from the front
// forgotten. Whenever its list changed in another way (its lineage changed), the records its
// review covers changed, the game or the scope changed, or the ledger cannot say, everything is
// read again.
//
// Companion: the rounds are kept while the ledger's records revision, the game, the room and the
// scope stay the same; a ledger without a revision is read whole each time.
class JixStrategyRoundCache {
 public:
  struct Rounds {
    JixStrategyRounds rounds;
    // The ledger holds records of the game (in the room) that are not verified.
    bool hasExcluded = false;
  };

  [[nodiscard]] Rounds rsgRounds(const JixStrategyRsgFeed& ledger, const std::string& game, const std::string& scope);
  // Converts up to `limit` more of the records `rsgRounds` would read, and answers whether none is
  // left: a caller on the main loop spreads the first read of a ledger at its cap over several
  // turns this way, then makes its context.
  [[nodiscard]] bool catchUpRsg(const JixStrategyRsgFeed& ledger, const std::string& game, const std::string& scope,
                                std::size_t limit);
  [[nodiscard]] Rounds companionRounds(const JixStrategyCompanionFeed& ledger, const std::string& game,
                                       const std::string& room, const std::string& scope);

 private:
  struct RsgRounds {
    std::string game;
    std::string scope;
    std::uint64_t lineage = 0;
    std::uint64_t review = 0;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    JixStrategyRounds rounds;
    std::deque<std::uint64_t> positions;  // of each of rounds
    std::deque<std::uint64_t> held;       // positions of the game's records that are not verified
  };
  struct CompanionRounds {
    std::optional<std::uint64_t> revision;
    std::string game;
    std::string room;
    std::string scope;
    Rounds taken;
  };

  // Starts the kept rounds over unless the ledger's list went on from them; forgets those dropped.
  void followRsg(const JixStrategyRsgFeed::Span& span, const std::string& game, const std::string& scope);
  // Converts the records from the kept end up to position `to`.
  void convertRsg(const JixStrategyRsgFeed& ledger, const std::string& game, const std::string& scope,
                  std::uint64_t to);

  RsgRounds rsg_;
  CompanionRounds companion_;
};

}  // namespace jix::strategy
