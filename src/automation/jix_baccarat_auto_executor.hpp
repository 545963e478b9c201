#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "automation/jix_baccarat_auto_types.hpp"
#include "automation/reading_window.hpp"
#include "platform/money.hpp"

namespace jix::automation {

// The pure state machine behind automatic baccarat betting on one live table. It reads no clock
// and touches no file: every operation that needs the time is given `now`. At most one bet is in
// flight, and a bet whose fate is unknown goes to review and is never proposed again.
class JixBaccaratAutoExecutor {
 public:
  enum class Phase { idle, waiting, journal, prepared, sent, accepted, stopped, needsReview, completed };

  static constexpr std::int64_t kFreshnessMs = reading_window::kFreshnessMs;
  static constexpr std::size_t kReceiptLimit = 10'000;
  static constexpr std::int64_t kMaxPayout = platform::money::kMaxCents;

  JixBaccaratAutoExecutor() = default;

  [[nodiscard]] Phase phase() const { return phase_; }
  [[nodiscard]] const std::string& detail() const { return detail_; }
  [[nodiscard]] std::int64_t sentCount() const { return sentCount_; }
  [[nodiscard]] std::int64_t spend() const { return spend_; }
  [[nodiscard]] std::int64_t net() const { return net_; }
  [[nodiscard]] const std::optional<JixBaccaratBetIntent>& pending() const { return pending_; }

  [[nodiscard]] bool arm(const JixBaccaratAutoConfig& config, const JixBaccaratAutoSnapshot& snapshot, std::int64_t now,
                         bool explicitConsent, bool unresolvedJournal);
  [[nodiscard]] std::optional<JixBaccaratBetIntent> propose(const JixBaccaratAutoSnapshot& snapshot,
                                                            const std::optional<std::string>& signal, std::int64_t now);
  void journaled(std::string_view intentID, bool succeeded);
  [[nodiscard]] std::optional<JixBaccaratBetIntent> takeForDispatch(std::string_view intentID,
                                                                    const JixBaccaratAutoSnapshot& snapshot,
                                                                    std::int64_t now);
  void accepted(const JixBaccaratBetReceipt& receipt);
  void transportUncertain(std::string_view intentID);
  void settled(const JixBaccaratSettlement& settlement);
  void settlementUncertain();
  void stop();
  void recoverUnresolvedJournal(bool provenUnsent = false);
  void provenUnsent();

  // A round id is 1 to 18 ASCII digits and not zeros only.
  [[nodiscard]] static bool validRound(std::string_view round);
  // The table's stake limits are all known and admit `stake` from the snapshot's balance.
  [[nodiscard]] static bool limitsValid(const JixBaccaratAutoSnapshot& snapshot, std::int64_t stake);
  // Read at least 1 ms after 1970, not in the future and less than `kFreshnessMs` before `now`.
  [[nodiscard]] static bool fresh(std::int64_t observedAt, std::int64_t now);

 private:
  [[nodiscard]] bool identityMatches(const JixBaccaratAutoSnapshot& snapshot) const;
  void toReview(std::string_view text);

  Phase phase_ = Phase::idle;
  std::string detail_;
  std::int64_t sentCount_ = 0;
  std::int64_t spend_ = 0;
  std::int64_t net_ = 0;
  std::optional<JixBaccaratBetIntent> pending_;
  std::optional<JixBaccaratAutoConfig> config_;
  std::int64_t lastAt_ = 0;
  std::set<std::string> usedRounds_;
  // Lives as long as the executor, across armings, so that no ticket is ever booked twice.
  std::set<std::string> usedTicketIDs_;
  std::optional<std::string> ticketID_;
  bool stopRequested_ = false;
};

}  // namespace jix::automation
