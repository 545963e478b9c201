#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "baccarat/model/jix_baccarat_wallet_snapshot.hpp"
#include "baccarat/store/jix_baccarat_budget_advice.hpp"
#include "baccarat/store/jix_baccarat_budget_config.hpp"

namespace jix::baccarat {

// One running betting plan: it remembers the balance at its start and turns each later balance
// snapshot into advice for the next round. Once the target or the stop-loss is reached it stays
// stopped with that advice.
class JixBaccaratBudgetSession {
 public:
  // What the table store knows about the followed table when it asks for advice.
  struct Observation {
    std::optional<JixBaccaratWalletSnapshot> wallet;
    bool connected = false;
    // The current round accepts bets.
    bool bettingOpen = false;
    // The side the plan's strategy watches now, if any.
    std::optional<std::string> side;
    std::int64_t now = 0;
    // Stage of the active ladder run; only the ladder style reads it.
    std::int64_t ladderLevel = 0;
  };

  // A session, or nothing when the plan cannot start with this snapshot at `now`.
  [[nodiscard]] static std::optional<JixBaccaratBudgetSession> start(const JixBaccaratBudgetConfig& config,
                                                                     const JixBaccaratWalletSnapshot& wallet,
                                                                     std::int64_t now);

  // Updates `lastNet` and, on reaching the target or the stop-loss, `stopped`.
  JixBaccaratBudgetAdvice evaluate(const Observation& observation);

  // A lower-case UUID text; a ladder run started from this session takes it as its id.
  [[nodiscard]] const std::string& id() const { return id_; }
  [[nodiscard]] const JixBaccaratBudgetConfig& config() const { return config_; }
  [[nodiscard]] std::int64_t baselineCents() const { return baselineCents_; }
  [[nodiscard]] std::int64_t startedAt() const { return startedAt_; }
  [[nodiscard]] const std::optional<JixBaccaratBudgetAdvice>& stopped() const { return stopped_; }
  [[nodiscard]] std::int64_t lastNet() const { return lastNet_; }

 private:
  JixBaccaratBudgetSession(std::string id, JixBaccaratBudgetConfig config, std::int64_t baselineCents,
                           std::int64_t startedAt);

  std::string id_;
  JixBaccaratBudgetConfig config_;
  std::int64_t baselineCents_ = 0;
  std::int64_t startedAt_ = 0;
  std::optional<JixBaccaratBudgetAdvice> stopped_;
  std::int64_t lastNet_ = 0;
};

}  // namespace jix::baccarat
