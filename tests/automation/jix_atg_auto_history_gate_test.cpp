/*
 * Checks JixAtgAutoHistoryGate, which admits history-read attempts per attempt key through reserve
 * and records how each one ended through finish. Only a narrow action on a well-formed connection
 * is admitted. Each key allows at most three attempts, at least 5,000 ms apart, with never two in
 * flight, and the gate holds at most 64 keys. The key is the context digest of the action ID, its
 * context hash, the frame, the nonce and the decimal epoch. The last test checks that
 * JixAtgHistoryReadBoundary::make accepts only well-formed fields, and that matches requires the
 * same boundary plus four true flags.
 */
#include "automation/jix_atg_auto_history_gate.hpp"

#include <string>

#include <gtest/gtest.h>

#include "automation/jix_atg_history_read_boundary.hpp"
#include "automation/journal_test_support.hpp"

namespace jix::automation {
namespace {

using Delivery = JixPendingActionJournal::DeliveryState;

// The frame is lower-case and the nonce is 48 lower-case characters; the tests below vary case and
// length to show that both are checked exactly.
const std::string kFrame = "frame7";
const std::string kNonce(48, 'a');
constexpr std::uint64_t kEpoch = 3;
constexpr std::int64_t kStart = 1'700'000'100'000;

class AtgAutoHistoryGateTest : public ::testing::Test {
 protected:
  // Fixes every connection field and the dispatching state, so a test varies only the time, or the
  // action through its default.
  bool reserve(std::int64_t now, const JixPendingAction& action = test::goldenSethSpin()) {
    return gate_.reserve(action, Delivery::dispatching, kFrame, kNonce, kEpoch, now);
  }
  void finish(bool retryable, const JixPendingAction& action = test::goldenSethSpin()) {
    gate_.finish(action, kFrame, kNonce, kEpoch, retryable);
  }

  JixAtgAutoHistoryGate gate_;
};

TEST_F(AtgAutoHistoryGateTest, AdmitsOnlyADispatchedGoldenSethSpinOfTheTestAccountOnAWellFormedConnection) {
  const JixPendingAction spin = test::goldenSethSpin();
  JixPendingAction otherAccount = spin;
  otherAccount.accountRef = "someone-else";
  JixPendingAction withoutContext = spin;
  withoutContext.contextHash.reset();
  JixPendingAction otherGame = spin;
  otherGame.game = "other-game";
  // Each refusal changes one thing from the final accepted call: the account, a missing context
  // hash, the game, a reserved rather than dispatching state, the frame's case, a 47-character
  // nonce, a zero epoch, a zero time, or a time far beyond kStart.
  EXPECT_FALSE(gate_.reserve(otherAccount, Delivery::dispatching, kFrame, kNonce, kEpoch, kStart));
  EXPECT_FALSE(gate_.reserve(withoutContext, Delivery::dispatching, kFrame, kNonce, kEpoch, kStart));
  EXPECT_FALSE(gate_.reserve(otherGame, Delivery::dispatching, kFrame, kNonce, kEpoch, kStart));
  EXPECT_FALSE(gate_.reserve(spin, Delivery::reserved, kFrame, kNonce, kEpoch, kStart));
  EXPECT_FALSE(gate_.reserve(spin, Delivery::dispatching, "Frame7", kNonce, kEpoch, kStart));
  EXPECT_FALSE(gate_.reserve(spin, Delivery::dispatching, kFrame, std::string(47, 'a'), kEpoch, kStart));
  EXPECT_FALSE(gate_.reserve(spin, Delivery::dispatching, kFrame, kNonce, 0, kStart));
  EXPECT_FALSE(gate_.reserve(spin, Delivery::dispatching, kFrame, kNonce, kEpoch, 0));
  EXPECT_FALSE(gate_.reserve(spin, Delivery::dispatching, kFrame, kNonce, kEpoch, 100'000'000'000'000));
  EXPECT_TRUE(gate_.reserve(spin, Delivery::dispatching, kFrame, kNonce, kEpoch, kStart));
}

// Trace: kStart is admitted, and +10,000 is refused while that attempt is unfinished. After
// finish, +4,999 and kStart−1 fall inside the 5,000 ms gap and are refused. +5,000 is the second
// attempt and +10,000 the third. After the third, even +60,000 is refused.
TEST_F(AtgAutoHistoryGateTest, AllowsThreeAttemptsAtLeastFiveSecondsApartAndNeverTwoAtOnce) {
  ASSERT_TRUE(reserve(kStart));
  EXPECT_FALSE(reserve(kStart + 10'000));  // still in flight
  finish(true);
  EXPECT_FALSE(reserve(kStart + 4'999));
  EXPECT_FALSE(reserve(kStart - 1));  // a clock that went back
  ASSERT_TRUE(reserve(kStart + 5'000));
  finish(true);
  ASSERT_TRUE(reserve(kStart + 10'000));
  // The third attempt ends the key even when it could be retried.
  finish(true);
  EXPECT_FALSE(reserve(kStart + 60'000));
}

TEST_F(AtgAutoHistoryGateTest, AReadThatMayNotBeRetriedCompletesTheKey) {
  ASSERT_TRUE(reserve(kStart));
  // A non-retryable finish closes the key after a single attempt.
  finish(false);
  EXPECT_FALSE(reserve(kStart + 60'000));
  // Another connection is another key.
  EXPECT_TRUE(gate_.reserve(test::goldenSethSpin(), Delivery::dispatching, kFrame, kNonce, kEpoch + 1, kStart));
}

TEST_F(AtgAutoHistoryGateTest, HoldsAtMostSixtyFourKeys) {
  // Epochs 1 to 64 give 64 distinct keys, filling the gate; epoch 65 would be a 65th key and is
  // refused.
  for (std::uint64_t epoch = 1; epoch <= 64; ++epoch) {
    ASSERT_TRUE(gate_.reserve(test::goldenSethSpin(), Delivery::dispatching, kFrame, kNonce, epoch, kStart));
  }
  EXPECT_FALSE(gate_.reserve(test::goldenSethSpin(), Delivery::dispatching, kFrame, kNonce, 65, kStart));
  // A known key still gets its next attempt.
  gate_.finish(test::goldenSethSpin(), kFrame, kNonce, 1, true);
  EXPECT_TRUE(gate_.reserve(test::goldenSethSpin(), Delivery::dispatching, kFrame, kNonce, 1, kStart + 5'000));
}

TEST(AtgAutoHistoryGateKey, IsTheContextDigestOfActionAndConnection) {
  const JixPendingAction spin = test::goldenSethSpin();
  // The epoch enters the digest as its decimal string, so 12 becomes "12".
  EXPECT_EQ(JixAtgAutoHistoryGate::attemptKey(spin, kFrame, kNonce, 12),
            JixPendingAction::contextDigest({spin.id, spin.contextHash, kFrame, kNonce, std::string("12")}));
}

TEST(AtgHistoryReadBoundary, IsBuiltOnlyFromWellFormedFieldsAndMatchesOnlyTheSameIdlePage) {
  // Arguments: frame, nonce, a digit field, an optional field and an epoch. The digit field takes
  // 1 to 6 digits: "123456" passes, while "1234567", "" and "12a" fail. The optional field is
  // either empty or exactly 24 characters, so 23 fails. A frame of 81 characters and an upper-case
  // nonce are refused.
  const auto boundary = JixAtgHistoryReadBoundary::make(kFrame, kNonce, "123456", "", 9);
  ASSERT_TRUE(boundary.has_value());
  EXPECT_TRUE(JixAtgHistoryReadBoundary::make(kFrame, kNonce, "1", std::string(24, 'b'), 0).has_value());
  EXPECT_FALSE(JixAtgHistoryReadBoundary::make(kFrame, kNonce, "1234567", "", 9).has_value());
  EXPECT_FALSE(JixAtgHistoryReadBoundary::make(kFrame, kNonce, "", "", 9).has_value());
  EXPECT_FALSE(JixAtgHistoryReadBoundary::make(kFrame, kNonce, "12a", "", 9).has_value());
  EXPECT_FALSE(JixAtgHistoryReadBoundary::make(kFrame, kNonce, "1", std::string(23, 'b'), 9).has_value());
  EXPECT_FALSE(JixAtgHistoryReadBoundary::make(std::string(81, 'f'), kNonce, "1", "", 9).has_value());
  EXPECT_FALSE(JixAtgHistoryReadBoundary::make(kFrame, std::string(48, 'A'), "1", "", 9).has_value());

  // matches fails against a boundary that differs only in its epoch (10 rather than 9), and
  // whenever any one of the four flags is false.
  const auto otherEpoch = JixAtgHistoryReadBoundary::make(kFrame, kNonce, "123456", "", 10);
  EXPECT_TRUE(boundary->matches(*boundary, true, true, true, true));
  EXPECT_FALSE(boundary->matches(*otherEpoch, true, true, true, true));
  EXPECT_FALSE(boundary->matches(*boundary, false, true, true, true));
  EXPECT_FALSE(boundary->matches(*boundary, true, false, true, true));
  EXPECT_FALSE(boundary->matches(*boundary, true, true, false, true));
  EXPECT_FALSE(boundary->matches(*boundary, true, true, true, false));
}

}  // namespace
}  // namespace jix::automation
