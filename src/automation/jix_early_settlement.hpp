#pragma once

#include <optional>
#include <utility>

#include <string>

namespace jix::automation {

// A settlement that arrived before the receipt of its action, held until the receipt is booked.
// Two different ones cannot both be right, so the second is remembered only as a conflict.
template <typename Settlement>
class JixEarlySettlement {
 public:
  struct Taken {
    std::optional<Settlement> settlement;
    bool conflict = false;
  };

  void offer(const Settlement& settlement) {
    if (held_ && *held_ != settlement) {
      conflict_ = true;
      return;
    }
    held_ = settlement;
  }

  // Hands out what is held and forgets it.
  [[nodiscard]] Taken take() { return {std::exchange(held_, std::nullopt), std::exchange(conflict_, false)}; }

  void clear() {
    held_.reset();
    conflict_ = false;
  }

 private:
  std::optional<Settlement> held_;
  bool conflict_ = false;
};

// Applies what was held for the receipt just booked, whose game id is `receiptID`: a matching
// settlement is settled at once; a conflict, or a held settlement of another action, means the
// game and this system disagree, so the action goes to review. A settlement of another action is
// never dropped silently.
template <typename Settlement, typename IdOf, typename Settle, typename Uncertain>
void applyEarlySettlement(JixEarlySettlement<Settlement>& early, const std::string& receiptID, IdOf&& idOf,
                          Settle&& settle, Uncertain&& uncertain) {
  auto taken = early.take();
  if (taken.conflict) {
    uncertain();
  } else if (taken.settlement && idOf(*taken.settlement) == receiptID) {
    settle(*taken.settlement);
  } else if (taken.settlement) {
    uncertain();
  }
}

}  // namespace jix::automation
