#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

namespace jix::gtk {

// The children of a container that shows a list whose states carry a stable key (a round, a
// table, a room): each key keeps its child for as long as it stays in the list, wherever it
// moves. A new entry at the top of the list then makes one child and leaves the others' contents,
// focus and hover alone, and a child's handlers keep acting on the entry it shows. Only the
// matching of keys to children lives here; the container places the children in their order
// (`JixKeyedRows` in a box, a grid by its cells), so it names no widget type.
template <typename Key, typename Child>
class JixKeyedChildren {
 public:
  // One child per state, in the states' order. `keyOf(state)` gives a state's key; keys are
  // ordered with `<` (two keys are the same when neither is less), so that a list of thousands
  // of rooms is matched in n log n. In the states' order, the child of a key already shown is
  // bound with `bind(child, state)` and a new key gets a child made by `make(state)` (a managed
  // widget shown with that state); then the child of every key that went is handed to
  // `drop(child)`, in the order it stood in, and the container places the children after that.
  // A key listed twice gets a child for each, and a key listed twice before keeps its children in
  // the order they stood in.
  template <typename State, typename KeyOf, typename Make, typename Bind, typename Drop>
  void show(const std::vector<State>& states, KeyOf&& keyOf, Make&& make, Bind&& bind, Drop&& drop) {
    std::vector<Key> keys;
    keys.reserve(states.size());
    for (const State& state : states) keys.push_back(keyOf(state));

    // The children shown before, by key; the stable sort keeps a repeated key's children in
    // their order. A child is taken by nulling its place in `children_`.
    std::vector<std::size_t> former(children_.size());
    std::iota(former.begin(), former.end(), std::size_t{0});
    std::stable_sort(former.begin(), former.end(),
                     [this](std::size_t first, std::size_t second) { return keys_[first] < keys_[second]; });
    std::vector<Child*> kept(states.size(), nullptr);
    for (std::size_t index = 0; index < keys.size(); ++index) {
      auto candidate = std::lower_bound(former.begin(), former.end(), keys[index],
                                        [this](std::size_t place, const Key& key) { return keys_[place] < key; });
      for (; candidate != former.end() && !(keys[index] < keys_[*candidate]); ++candidate) {
        if (children_[*candidate] != nullptr) {
          kept[index] = std::exchange(children_[*candidate], nullptr);
          break;
        }
      }
    }

    for (std::size_t index = 0; index < states.size(); ++index) {
      if (kept[index] == nullptr) {
        kept[index] = &make(states[index]);
      } else {
        bind(*kept[index], states[index]);
      }
    }
    // The children that went are let go only once the new ones exist: a managed widget goes
    // with its removal, and a new child made at its address would pass for a kept one with
    // anything that tells widgets apart by address.
    for (Child* child : children_) {
      if (child != nullptr) drop(*child);
    }
    keys_ = std::move(keys);
    children_ = std::move(kept);
  }

  // The children in the order of the states last shown.
  [[nodiscard]] const std::vector<Child*>& children() const { return children_; }

  // Hands every child to `drop(child)`, in order, and forgets them all.
  template <typename Drop>
  void drop(Drop&& drop) {
    for (Child* child : children_) drop(*child);
    forget();
  }

  // Forgets every child without letting it go: for a container that goes and takes them along.
  void forget() {
    keys_.clear();
    children_.clear();
  }

 private:
  // Side by side: the key of each child, in the children's order.
  std::vector<Key> keys_;
  std::vector<Child*> children_;
};

}  // namespace jix::gtk
