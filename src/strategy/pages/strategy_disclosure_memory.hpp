#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace jix::strategy {

// The strategy page's memory of the disclosures the user left open, by a key that names the game
// where each game keeps its own. A card kept across games reads and writes it under the key of
// the game it shows now.
class StrategyDisclosureMemory {
 public:
  [[nodiscard]] bool isOpen(std::string_view key) const { return open_.contains(key); }
  void set(const std::string& key, bool open) {
    if (open) {
      open_.insert(key);
    } else {
      open_.erase(key);
    }
  }

 private:
  std::set<std::string, std::less<>> open_;
};

}  // namespace jix::strategy
