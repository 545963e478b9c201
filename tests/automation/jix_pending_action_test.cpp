/*
 * Checks the pending-action record from three sides: a table of one-field edits run against
 * valid(), JSON round trips with the key and type rules of parsing, and the byte framing behind
 * the context digest. Every validity case starts from a fresh golden spin and changes one thing,
 * so a failing case points at exactly one rule.
 */
#include "automation/jix_pending_action.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automation/journal_test_support.hpp"
#include "platform/sha256.hpp"

namespace jix::automation {
namespace {

using test::baccaratBet;
using test::goldenSethSpin;

// One row of the validity table: the case name, which also names the generated test, an edit
// applied to a copy of the golden spin, and whether valid() should hold afterwards.
struct ValidityCase {
  const char* name;
  void (*change)(JixPendingAction&);
  bool valid;
};

// Limits are checked in pairs one apart where the table has them: an account of 128 bytes passes
// and 129 fails, and a balance of 100 passes while 99 fails, so a limit moved by one shows up. The
// last row keeps the golden spin's balance but makes the kind feature-buy, which the rules reject.
const ValidityCase kValidityCases[] = {
    {"Unchanged", [](JixPendingAction&) {}, true},
    {"IdWithCapitals", [](JixPendingAction& a) { a.id = "0123456789ABCDEF0123456789abcdef"; }, false},
    {"IdOfThirtyOneDigits", [](JixPendingAction& a) { a.id.pop_back(); }, false},
    {"UnknownKind", [](JixPendingAction& a) { a.kind = "Slot-spin"; }, false},
    {"EmptyAccount", [](JixPendingAction& a) { a.accountRef.clear(); }, false},
    {"AccountOf128Bytes", [](JixPendingAction& a) { a.accountRef = std::string(128, 'a'); }, true},
    {"AccountOf129Bytes", [](JixPendingAction& a) { a.accountRef = std::string(129, 'a'); }, false},
    {"AccountWithSlash", [](JixPendingAction& a) { a.accountRef = "a/b"; }, false},
    {"GameOf81Bytes", [](JixPendingAction& a) { a.game = std::string(81, 'g'); }, false},
    {"ScopeOf160Bytes", [](JixPendingAction& a) { a.scope = std::string(160, 's'); }, true},
    {"ScopeWithSpace", [](JixPendingAction& a) { a.scope = "a b"; }, false},
    {"ZeroAmount", [](JixPendingAction& a) { a.amount = 0; }, false},
    {"AmountAboveLimit", [](JixPendingAction& a) { a.amount = 1'000'000'000'000; }, false},
    {"ZeroCreatedAt", [](JixPendingAction& a) { a.createdAt = 0; }, false},
    {"ContextHashWithCapitals", [](JixPendingAction& a) { a.contextHash = std::string(64, 'C'); }, false},
    {"AbsentContextHash", [](JixPendingAction& a) { a.contextHash.reset(); }, true},
    {"BalanceBelowAmount", [](JixPendingAction& a) { a.balanceBefore = 99; }, false},
    {"BalanceEqualToAmount", [](JixPendingAction& a) { a.balanceBefore = 100; }, true},
    {"BalanceAboveLimit", [](JixPendingAction& a) { a.balanceBefore = 1'000'000'000'000; }, false},
    {"BalanceOnAFeatureBuy", [](JixPendingAction& a) { a.kind = "feature-buy"; }, false},
};

class PendingActionValidity : public ::testing::TestWithParam<ValidityCase> {};

// Each case edits its own copy, so no edit leaks into another case.
TEST_P(PendingActionValidity, FollowsTheFieldRules) {
  JixPendingAction action = goldenSethSpin();
  GetParam().change(action);
  EXPECT_EQ(action.valid(), GetParam().valid);
}

// The name generator turns each row's name into the test's suffix, so names must stay unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Rules, PendingActionValidity, ::testing::ValuesIn(kValidityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PendingActionJson, RoundTripsAndLeavesAbsentOptionalsOut) {
  // Two actions are used so that toJson is checked both with and without the optional fields.
  for (const JixPendingAction& action : {goldenSethSpin(), baccaratBet()}) {
    const platform::json::Value json = action.toJson();
    // An absent optional must leave its key out entirely rather than be written as null.
    EXPECT_EQ(json.contains("contextHash"), action.contextHash.has_value());
    EXPECT_EQ(json.contains("balanceBefore"), action.balanceBefore.has_value());
    EXPECT_EQ(JixPendingAction::fromJson(json), action);
  }
}

TEST(PendingActionJson, RequiresTheSevenKeysWithTheirTypesAndIgnoresUnknownKeys) {
  platform::json::Value json = goldenSethSpin().toJson();
  // An unknown key must not make parsing fail.
  json["somethingNew"] = true;
  EXPECT_TRUE(JixPendingAction::fromJson(json).has_value());
  // Each required key is removed alone from a copy, and the streamed key names the one that
  // parsing wrongly let through.
  for (const char* key : {"id", "kind", "accountRef", "game", "scope", "amount", "createdAt"}) {
    platform::json::Value missing = json;
    missing.erase(key);
    EXPECT_FALSE(JixPendingAction::fromJson(missing).has_value()) << key;
  }
  // Type checks: amount must be a JSON integer, neither a string nor a fraction, and contextHash
  // must not be a number.
  platform::json::Value wrong = json;
  wrong["amount"] = "100";
  EXPECT_FALSE(JixPendingAction::fromJson(wrong).has_value());
  wrong = json;
  wrong["amount"] = 1.5;
  EXPECT_FALSE(JixPendingAction::fromJson(wrong).has_value());
  wrong = json;
  wrong["contextHash"] = 7;
  EXPECT_FALSE(JixPendingAction::fromJson(wrong).has_value());
}

TEST(PendingActionContextDigest, FramesEachElementWithItsPresenceAndLength) {
  // An empty list frames nothing, so its digest is SHA-256 of zero bytes.
  EXPECT_EQ(JixPendingAction::contextDigest({}), platform::sha256Hex(std::string_view()));
  // An absent element is written as a single zero byte.
  EXPECT_EQ(JixPendingAction::contextDigest({std::nullopt}), platform::sha256Hex(std::string_view("\x00", 1)));
  // A present element is a byte 1, its length in eight bytes with the high byte first, then its
  // bytes: for "abc" that is 1 + 8 + 3 = 12 bytes.
  EXPECT_EQ(JixPendingAction::contextDigest({std::string("abc")}),
            platform::sha256Hex(std::string_view("\x01\x00\x00\x00\x00\x00\x00\x00\x03"
                                                 "abc",
                                                 12)));
  // Pinned so that a change of framing cannot pass unnoticed: SHA-256 of the 12 bytes above.
  EXPECT_EQ(JixPendingAction::contextDigest({std::string("abc")}),
            "1c3da317b4df6a10de0be35ee72537fd7916ceb1bdd4b70cbc6c0e3fe3b81f57");
  // The framing keeps apart what plain concatenation would merge.
  EXPECT_NE(JixPendingAction::contextDigest({std::string("ab"), std::string("c")}),
            JixPendingAction::contextDigest({std::string("a"), std::string("bc")}));
  // An empty string frames as a 1 and eight zero length bytes, nine bytes in all, while an absent
  // element is one zero byte, so the two never share a digest.
  EXPECT_NE(JixPendingAction::contextDigest({std::string()}), JixPendingAction::contextDigest({std::nullopt}));
}

}  // namespace
}  // namespace jix::automation
