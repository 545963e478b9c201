/*
 * Checks JixSlotRefreshRoute::choose, which picks what to refresh from three readiness flags.
 * During review it picks the ledger once that is ready. Otherwise it picks symbols once they are
 * ready. Anything else gives no destination.
 */
#include "browser/jix_slot_refresh_route.hpp"

#include <gtest/gtest.h>

namespace jix {
namespace {

using JixSlotRefreshRoute::Destination;

TEST(JixSlotRefreshRoute, RestoresTheLedgerDuringReviewAndOnlySymbolsOtherwise) {
  const struct {
    const char* name;
    JixSlotRefreshRoute::Readiness readiness;
    std::optional<Destination> expected;
  } cases[] = {
      {"review, ledger ready", {.review = true, .ledgerReady = true, .symbolReady = false}, Destination::ledger},
      {"review, both ready", {.review = true, .ledgerReady = true, .symbolReady = true}, Destination::ledger},
      {"review, only symbols ready", {.review = true, .ledgerReady = false, .symbolReady = true}, std::nullopt},
      {"review, nothing ready", {.review = true, .ledgerReady = false, .symbolReady = false}, std::nullopt},
      {"no review, symbols ready", {.review = false, .ledgerReady = false, .symbolReady = true}, Destination::symbols},
      {"no review, only ledger ready", {.review = false, .ledgerReady = true, .symbolReady = false}, std::nullopt},
      {"no review, both ready", {.review = false, .ledgerReady = true, .symbolReady = true}, Destination::symbols},
  };
  // The rows with both flags ready show that the readiness of the source not chosen is ignored.
  for (const auto& row : cases) {
    EXPECT_EQ(JixSlotRefreshRoute::choose(row.readiness), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace jix
