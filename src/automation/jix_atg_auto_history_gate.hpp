#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "automation/jix_pending_action.hpp"
#include "automation/jix_pending_action_journal.hpp"

namespace jix::automation {

// Decides whether one more read of the ATG game's bet history may start for a dispatched
// golden-seth spin on one page connection, and counts the attempts: at most three per action and
// connection, each at least five seconds after the start of the previous one, and never two at
// once. Only the built-in test account is admitted.
class JixAtgAutoHistoryGate {
 public:
  // The one account reference the gate admits: a test account, 12 lowercase letters and hyphens.
  static constexpr std::string_view kTestAccountRef = "jix-test-acc";
  static constexpr int kMaxAttempts = 3;
  static constexpr std::int64_t kAttemptSpacingMs = 5'000;
  // Keys are never removed, so the map is capped; a page that keeps reconnecting gets no more.
  static constexpr std::size_t kMaxKeys = 64;

  JixAtgAutoHistoryGate() = default;

  // True when a history read may start now; the attempt is then recorded as in flight.
  [[nodiscard]] bool reserve(const JixPendingAction& action, JixPendingActionJournal::DeliveryState delivery,
                             std::string_view frameID, std::string_view nonce, std::uint64_t connectionEpoch,
                             std::int64_t now);
  // Ends the in-flight attempt; it stays open for another try only when `retryable` and fewer
  // than three attempts have started.
  void finish(const JixPendingAction& action, std::string_view frameID, std::string_view nonce,
              std::uint64_t connectionEpoch, bool retryable);

  // contextDigest of the action's id and context hash, the frame id, the nonce and the epoch.
  [[nodiscard]] static std::string attemptKey(const JixPendingAction& action, std::string_view frameID,
                                              std::string_view nonce, std::uint64_t connectionEpoch);

 private:
  struct Attempt {
    int count = 0;
    std::int64_t lastAt = 0;
    bool inFlight = false;
    bool complete = false;
  };

  [[nodiscard]] static bool admits(const JixPendingAction& action, std::string_view frameID, std::string_view nonce,
                                   std::uint64_t connectionEpoch);

  std::map<std::string, Attempt> attempted_;
};

}  // namespace jix::automation
