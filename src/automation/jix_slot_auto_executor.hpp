#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "automation/jix_slot_auto_types.hpp"
#include "automation/reading_window.hpp"

namespace jix::automation {

// The decision core of automatic slot spins: follows one armed stake plan spin by spin, checks
// every snapshot it is shown, hands out at most one spin at a time and stops on its limits. It
// never talks to the game, reads a clock or touches the journal. A spin whose outcome is
// uncertain ends in review and is never repeated.
class JixSlotAutoExecutor {
 public:
  enum class Phase {
    idle,
    waiting,
    stageConfirmation,
    journal,
    prepared,
    sent,
    accepted,
    needsReview,
    stopped,
    completed
  };

  static constexpr std::int64_t kFreshnessMs = reading_window::kFreshnessMs;
  static constexpr std::size_t kReceiptLimit = 10'000;
  static constexpr std::size_t kMaxLegalStakes = 1'000;
  static constexpr std::size_t kMaxReadyIDBytes = 128;
  static constexpr std::size_t kGoldenSethReadyIDDigits = 24;
  // The ladder's stages end after these many settled spins; the user confirms before the second
  // and the fourth stage.
  static constexpr std::int64_t kFirstStageEnd = 50;
  static constexpr std::int64_t kSecondStageEnd = 70;
  static constexpr std::int64_t kThirdStageEnd = 90;
  static constexpr std::int64_t kLadderSpins = 120;
  static constexpr std::int64_t kFlatTailSpins = 50;

  JixSlotAutoExecutor() = default;

  [[nodiscard]] Phase phase() const { return phase_; }
  [[nodiscard]] const std::string& detail() const { return detail_; }
  [[nodiscard]] std::int64_t rounds() const { return rounds_; }
  [[nodiscard]] std::int64_t spent() const { return spent_; }
  [[nodiscard]] std::int64_t net() const { return net_; }
  [[nodiscard]] const std::optional<JixSlotSpinIntent>& pending() const { return pending_; }

  // The stake of the next spin; absent unless waiting with a plan whose next stage is approved.
  [[nodiscard]] std::optional<std::int64_t> expectedStake() const;

  [[nodiscard]] bool arm(const JixSlotAutoConfig& config, const JixSlotAutoSnapshot& snapshot, std::int64_t now,
                         bool explicitConsent, bool unresolvedJournal);
  [[nodiscard]] bool canPrepare(const JixSlotAutoSnapshot& snapshot, std::int64_t amount, std::int64_t now) const;
  [[nodiscard]] bool confirmStage(const JixSlotAutoSnapshot& snapshot, std::int64_t now, bool explicitConsent);
  [[nodiscard]] std::optional<JixSlotSpinIntent> propose(const JixSlotAutoSnapshot& snapshot, std::int64_t now);
  void journaled(std::string_view intentID, bool succeeded);
  [[nodiscard]] std::optional<JixSlotSpinIntent> takeForDispatch(std::string_view intentID,
                                                                 const JixSlotAutoSnapshot& snapshot, std::int64_t now);
  void accepted(const JixSlotSpinReceipt& receipt);
  void transportUncertain(std::string_view intentID);
  void duplicateReadyIDNotSent(std::string_view intentID);
  void settlementUncertain();
  void settled(const JixSlotSpinSettlement& settlement);
  void stop();
  void recoverUnresolvedJournal(bool provenUnsent = false);
  void provenUnsent();

  [[nodiscard]] static bool validReadyID(std::string_view readyID, std::string_view game);

 private:
  [[nodiscard]] bool same(const JixSlotAutoSnapshot& snapshot) const;
  [[nodiscard]] bool safe(const JixSlotAutoSnapshot& snapshot, std::int64_t now) const;
  [[nodiscard]] bool readyIDExpected(const JixSlotAutoSnapshot& snapshot) const;
  // The stake the plan prescribes after `settledRounds` spins, approvals aside.
  [[nodiscard]] std::int64_t planStake(std::int64_t settledRounds) const;
  void toReview(std::string_view text);

  Phase phase_ = Phase::idle;
  std::string detail_;
  std::int64_t rounds_ = 0;
  std::int64_t spent_ = 0;
  std::int64_t net_ = 0;
  std::optional<JixSlotSpinIntent> pending_;
  std::optional<JixSlotAutoConfig> config_;
  std::set<std::string> usedReadyIDs_;
  // Kept across runs, so that no transaction is ever booked twice by this executor.
  std::set<std::string> usedTransactionIDs_;
  int stageApproval_ = 0;
  std::optional<std::string> ticket_;
  std::optional<std::string> expectedReadyID_;
  std::int64_t lastAt_ = 0;
  bool stopRequested_ = false;
};

}  // namespace jix::automation
