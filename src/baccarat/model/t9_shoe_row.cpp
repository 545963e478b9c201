#include "baccarat/model/t9_shoe_row.hpp"

#include "baccarat/model/t9_identifiers.hpp"

namespace jix::baccarat {

bool T9ShoeRow::valid() const {
  return index >= 0 && index < kMostRoadEntries && T9Identifiers::isRoundID(roundId) && result.valid();
}

}  // namespace jix::baccarat
