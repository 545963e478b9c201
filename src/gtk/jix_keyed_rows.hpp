#pragma once

#include <vector>

#include "gtk/jix_box_order.hpp"
#include "gtk/jix_keyed_children.hpp"

namespace jix::gtk {

// The rows of a list whose states carry a stable key (a round, a record, a plan), as children of
// the box an order lays out: each key keeps its row for as long as it stays in the list, wherever
// it moves (`JixKeyedChildren`). A new entry at the top of the list then makes one row and moves
// none of the others' contents, and a row's handlers keep acting on the entry it shows. A list
// with no key follows `JixBoxOrder::rows` instead.
template <typename Key, typename Row>
class JixKeyedRows {
 public:
  // One row per state, in the states' order, placed next in `order`: the row of a key already
  // shown is bound with `bind(row, state)`, a new key gets a row made by `make(state)` (a managed
  // widget shown with that state), and the rows of keys that went leave the box. `keyOf(state)`
  // gives a state's key; a key listed twice gets a row for each.
  template <typename State, typename KeyOf, typename Make, typename Bind>
  void show(JixBoxOrder& order, const std::vector<State>& states, KeyOf&& keyOf, Make&& make, Bind&& bind) {
    // The rows that went leave before any row is placed, so that the kept ones close up without
    // being moved.
    rows_.show(states, keyOf, make, bind, [&order](Row& row) { leave(order, row); });
    for (Row* row : rows_.children()) order.place(*row);
  }

  // Takes every row out of the box.
  void drop(JixBoxOrder& order) {
    rows_.drop([&order](Row& row) { leave(order, row); });
  }

 private:
  static void leave(JixBoxOrder& order, Row& row) {
    Row* slot = &row;
    order.drop(slot);
  }

  JixKeyedChildren<Key, Row> rows_;
};

}  // namespace jix::gtk
