#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "automation/jix_feature_auto_types.hpp"
#include "automation/reading_window.hpp"
#include "platform/money.hpp"
#include "symbols/store/jix_symbol_profile.hpp"
#include "symbols/store/jix_symbol_rules.hpp"

namespace jix::automation {

// The state machine behind the automatic free-game purchase: on a new settled board that meets the
// user's symbol rule, at an acceptable shown price, it hands out exactly one purchase intent and
// follows it to its settlement. It has no clock and no files; every doubt after sending ends in
// review, and nothing in review is handed out again.
class JixFeatureAutoExecutor {
 public:
  enum class Phase { idle, watching, journal, prepared, sent, accepted, stopped, needsReview, completed };

  static constexpr std::int64_t kFreshnessMs = reading_window::kFreshnessMs;
  static constexpr std::int64_t kBoardWindowMs = 15'000;  // a board settled this long ago is stale
  static constexpr std::size_t kReceiptLimit = 10'000;
  static constexpr std::size_t kMaxIdentifierBytes = 120;
  static constexpr std::int64_t kMaxAmount = platform::money::kMaxCents;

  JixFeatureAutoExecutor() = default;

  [[nodiscard]] Phase phase() const { return phase_; }
  [[nodiscard]] const std::string& detail() const { return detail_; }
  [[nodiscard]] std::int64_t purchases() const { return purchases_; }
  [[nodiscard]] std::int64_t spent() const { return spent_; }
  [[nodiscard]] std::int64_t net() const { return net_; }
  [[nodiscard]] const std::optional<JixFeaturePurchaseIntent>& pending() const { return pending_; }

  [[nodiscard]] bool arm(const JixFeatureAutoConfig& config, const JixFeatureAutoSnapshot& snapshot, std::int64_t now,
                         bool explicitConsent, bool unresolvedJournal);
  [[nodiscard]] std::optional<JixFeaturePurchaseIntent> propose(const JixFeatureAutoSnapshot& snapshot,
                                                                const std::optional<symbols::JixSymbolBoard>& board,
                                                                const symbols::JixSymbolSettings& settings,
                                                                const symbols::JixSymbolProfile& profile,
                                                                std::int64_t now);
  void journaled(std::string_view intentID, bool succeeded);
  [[nodiscard]] std::optional<JixFeaturePurchaseIntent> takeForDispatch(std::string_view intentID,
                                                                        const JixFeatureAutoSnapshot& snapshot,
                                                                        std::int64_t now);
  void accepted(const JixFeaturePurchaseReceipt& receipt);
  void transportUncertain(std::string_view intentID);
  void settled(const JixFeatureSettlement& settlement);
  void settlementUncertain();
  void stop();
  void recoverUnresolvedJournal(bool provenUnsent = false);
  void provenUnsent();

 private:
  [[nodiscard]] static bool safe(const JixFeatureAutoSnapshot& snapshot, const JixFeatureAutoConfig& config,
                                 std::int64_t now);
  [[nodiscard]] static bool id(std::string_view value);
  // Whether `board` calls for a purchase under the armed configuration; a board that does not
  // is passed over silently.
  [[nodiscard]] bool boardCallsForPurchase(const JixFeatureAutoSnapshot& snapshot,
                                           const std::optional<symbols::JixSymbolBoard>& board,
                                           const symbols::JixSymbolSettings& settings,
                                           const symbols::JixSymbolProfile& profile, std::int64_t now) const;
  void toReview(std::string_view text);

  Phase phase_ = Phase::idle;
  std::string detail_;
  std::int64_t purchases_ = 0;
  std::int64_t spent_ = 0;
  std::int64_t net_ = 0;
  std::optional<JixFeaturePurchaseIntent> pending_;
  std::optional<JixFeatureAutoConfig> config_;
  std::int64_t lastAt_ = 0;
  std::set<std::string> usedBoards_;
  // Survives re-arming, so a repeated receipt is recognised across armings.
  std::set<std::string> usedTransactionIDs_;
  std::optional<std::string> transactionID_;
  std::optional<std::int64_t> pendingBoardAt_;
  bool stopRequested_ = false;
};

}  // namespace jix::automation
