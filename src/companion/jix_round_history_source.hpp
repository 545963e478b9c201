#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "companion/jix_round_history_model.hpp"
#include "strategy/store/jix_strategy_game.hpp"

namespace jix::slots {

class GameCompanionStore;
class RsgRoundStore;

// The round records page's reading of the two slot ledgers. The RSG ledger holds up to 50,000
// records: their filtered, newest-first order is kept until the ledger's records or the requested
// game change, so a redraw merges it with the companion's at most 500 rows and converts only the
// hundred rows it shows. The result equals JixRoundHistoryRows::shown over every row.
class JixRoundHistorySource {
 public:
  JixRoundHistorySource(const GameCompanionStore& companion, const RsgRoundStore& rsg)
      : companion_(companion), rsg_(rsg) {}

  // The shown rows at `nowMs` for the requested game (all games when none).
  [[nodiscard]] std::vector<JixRoundHistoryRow> rows(std::optional<strategy::JixStrategyGame> requested,
                                                     std::int64_t nowMs);
  // Both ledgers' unresolved rounds of the requested game (all games when none).
  [[nodiscard]] std::int64_t unresolvedCount(std::optional<strategy::JixStrategyGame> requested) const;
  // A ledger whose rows the requested game would list could not read its files.
  [[nodiscard]] bool ledgerUnreadable(std::optional<strategy::JixStrategyGame> requested) const;

  // How often the RSG order was rebuilt; tests and the benchmark read it.
  [[nodiscard]] std::size_t rsgRebuilds() const { return rsgRebuilds_; }

 private:
  void rebuildRsgOrder(std::optional<strategy::JixStrategyGame> requested);

  const GameCompanionStore& companion_;
  const RsgRoundStore& rsg_;
  // Indices into the RSG ledger's records, valid and of the requested game, newest first with
  // ledger order among equal times.
  std::vector<std::uint32_t> rsgOrder_;
  std::optional<std::uint64_t> rsgRevision_;
  std::optional<strategy::JixStrategyGame> rsgRequested_;
  std::size_t rsgRebuilds_ = 0;
};

}  // namespace jix::slots
