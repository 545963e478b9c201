#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "gtk/jix_box_order.hpp"

namespace jix::gtk {

// The rows of a list whose states carry a stable key (a round, a record, a plan): each key keeps
// its row for as long as it stays in the list, wherever it moves. A new entry at the top of the
// list then makes one row and moves none of the others' contents, and a row's handlers keep
// acting on the entry it shows. The rows are children of the box an order lays out; a list with
// no key follows `JixBoxOrder::rows` instead.
template <typename Key, typename Row>
class JixKeyedRows {
 public:
  // One row per state, in the states' order, placed next in `order`: the row of a key already
  // shown is bound with `bind(row, state)`, a new key gets a row made by `make(state)` (a managed
  // widget shown with that state), and the rows of keys that went leave the box. `keyOf(state)`
  // gives a state's key; a key listed twice gets a row for each. Matching is linear in the rows
  // for each state, which suits the short lists of a page.
  template <typename State, typename KeyOf, typename Make, typename Bind>
  void show(JixBoxOrder& order, const std::vector<State>& states, KeyOf&& keyOf, Make&& make, Bind&& bind) {
    std::vector<Entry> previous = std::move(rows_);
    rows_.clear();
    std::vector<Row*> kept(states.size(), nullptr);
    for (std::size_t index = 0; index < states.size(); ++index) {
      const Key key = keyOf(states[index]);
      for (Entry& entry : previous) {
        if (entry.row != nullptr && entry.key == key) {
          kept[index] = std::exchange(entry.row, nullptr);
          break;
        }
      }
    }
    // The rows that went leave first, so that the kept ones close up without being moved.
    for (Entry& entry : previous) order.drop(entry.row);
    rows_.reserve(states.size());
    for (std::size_t index = 0; index < states.size(); ++index) {
      Row* row = kept[index];
      if (row == nullptr) {
        row = &make(states[index]);
      } else {
        bind(*row, states[index]);
      }
      order.place(*row);
      rows_.push_back({keyOf(states[index]), row});
    }
  }

  // Takes every row out of the box.
  void drop(JixBoxOrder& order) {
    for (Entry& entry : rows_) order.drop(entry.row);
    rows_.clear();
  }

 private:
  struct Entry {
    Key key;
    Row* row = nullptr;
  };
  std::vector<Entry> rows_;
};

}  // namespace jix::gtk
