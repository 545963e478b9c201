#include "baccarat/store/baccarat_round_conflicts.hpp"

#include <algorithm>

namespace jix::baccarat {

bool BaccaratRoundConflicts::insert(const std::string& key) {
  if (!keys_.insert(key).second) {
    return false;
  }
  order_.push_back(key);
  while (order_.size() > capacity_) {
    keys_.erase(order_.front());
    order_.pop_front();
  }
  return true;
}

void BaccaratRoundConflicts::erase(const std::string& key) {
  // Most keys asked for are not conflicts; only a held one costs a walk of the list.
  if (keys_.erase(key) == 0) {
    return;
  }
  order_.erase(std::find(order_.begin(), order_.end(), key));
}

void BaccaratRoundConflicts::clear() {
  order_.clear();
  keys_.clear();
}

void BaccaratRoundConflicts::assign(const std::vector<std::string>& keys) {
  clear();
  for (const std::string& key : keys) {
    insert(key);
  }
}

}  // namespace jix::baccarat
