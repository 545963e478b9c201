#pragma once

#include <optional>

namespace jix::JixSlotRefreshRoute {

// Which slot reader a refresh restores.
enum class Destination {
  ledger,   // the slot ledger reader, with the symbol reader it brings along
  symbols,  // only the slot-symbol reader
};

struct Readiness {
  bool review = false;       // the slot companion holds a round under review
  bool ledgerReady = false;  // the ledger reader may be replaced now
  bool symbolReady = false;  // the symbol reader may be reinstalled now
};

// While a round is under review only the ledger reader can clear it, so nothing else is offered
// then, not even a symbol reinstall that would be ready.
[[nodiscard]] constexpr std::optional<Destination> choose(Readiness readiness) {
  if (readiness.review) {
    return readiness.ledgerReady ? std::optional(Destination::ledger) : std::nullopt;
  }
  return readiness.symbolReady ? std::optional(Destination::symbols) : std::nullopt;
}

}  // namespace jix::JixSlotRefreshRoute
