/*
 * Keeps the radar's chosen table stable across ranking refreshes and steps through the ranking on
 * request. Both methods ignore ids that are zero or negative, and a change of filter resets the
 * choice to the best-ranked positive id.
 */
#include "baccarat/model/baccarat_priority_selection.hpp"

#include <algorithm>

namespace jix::baccarat {

void BaccaratPrioritySelection::update(BaccaratRoadFilter newFilter, const std::vector<std::int64_t>& rankedIDs) {
  if (filter != newFilter) {
    filter = newFilter;
    tableID.reset();
  } else if (tableID) {
    return;
  }
  const auto first = std::find_if(rankedIDs.begin(), rankedIDs.end(), [](std::int64_t id) { return id > 0; });
  tableID = first == rankedIDs.end() ? std::nullopt : std::optional<std::int64_t>(*first);
}

void BaccaratPrioritySelection::advance(BaccaratRoadFilter newFilter, const std::vector<std::int64_t>& rankedIDs) {
  std::vector<std::int64_t> ids;
  std::copy_if(rankedIDs.begin(), rankedIDs.end(), std::back_inserter(ids), [](std::int64_t id) { return id > 0; });
  if (filter != newFilter) {
    filter = newFilter;
    tableID = ids.empty() ? std::nullopt : std::optional<std::int64_t>(ids.front());
    return;
  }
  if (ids.empty()) {
    return;
  }
  // A chosen table that has dropped out of the ranking restarts at the front.
  const auto current = tableID ? std::find(ids.begin(), ids.end(), *tableID) : ids.end();
  if (current == ids.end()) {
    tableID = ids.front();
    return;
  }
  const auto next = std::next(current);
  // The choice wraps around: with ranked ids [7, 3, 9] and 9 chosen, the next choice is 7.
  tableID = next == ids.end() ? ids.front() : *next;
}

}  // namespace jix::baccarat
