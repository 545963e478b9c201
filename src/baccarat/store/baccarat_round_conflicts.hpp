#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

namespace jix::baccarat {

// The round keys whose public data disagreed, oldest first, in the order they were recorded. The
// list has a fixed capacity: a new key beyond it drops the oldest ones, so that a long history of
// cancelled rounds can never grow the list past what its file may hold and stop every write.
class BaccaratRoundConflicts {
 public:
  explicit BaccaratRoundConflicts(std::size_t capacity) : capacity_(capacity) {}

  [[nodiscard]] bool contains(const std::string& key) const { return keys_.contains(key); }
  [[nodiscard]] std::size_t size() const { return order_.size(); }
  // Oldest first.
  [[nodiscard]] const std::deque<std::string>& ordered() const { return order_; }
  [[nodiscard]] std::vector<std::string> list() const { return {order_.begin(), order_.end()}; }

  // Adds `key` as the newest entry; false, changing nothing, when it is already held.
  bool insert(const std::string& key);
  void erase(const std::string& key);
  void clear();
  // Holds `keys` in their order, the first of any repeated key counting, and keeps the newest
  // ones when they are more than the capacity.
  void assign(const std::vector<std::string>& keys);

  friend bool operator==(const BaccaratRoundConflicts& a, const BaccaratRoundConflicts& b) {
    return a.order_ == b.order_;
  }

 private:
  std::size_t capacity_;
  std::deque<std::string> order_;
  std::unordered_set<std::string> keys_;
};

}  // namespace jix::baccarat
