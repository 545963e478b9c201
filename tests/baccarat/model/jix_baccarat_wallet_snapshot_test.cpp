/*
 * Checks the wallet snapshot's field validity, its six-second freshness window, and its JSON
 * encoding and strict decoding. Each parameterised row changes one field of a valid snapshot.
 */
#include "baccarat/model/jix_baccarat_wallet_snapshot.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace jix::baccarat {
namespace {

namespace json = platform::json;

// This is the reading time in milliseconds that the freshness edges are measured from.
constexpr std::int64_t kObservedAt = 1'700'000'000'000;

JixBaccaratWalletSnapshot validSnapshot() {
  // Every field here is valid: table 7, a balance of 100000 cents, limits from 100 to 50000, a
  // chip of 100, settled, and provider T9.
  return JixBaccaratWalletSnapshot{7, 100'000, 100, 50'000, 100, true, kObservedAt, std::string("T9")};
}

struct ValidityCase {
  const char* name;
  std::function<void(JixBaccaratWalletSnapshot&)> change;
  bool valid;

  // Gives each gtest parameter row its name in failure output.
  friend void PrintTo(const ValidityCase& row, std::ostream* out) { *out << row.name; }
};

class WalletSnapshotValidity : public testing::TestWithParam<ValidityCase> {};

// Each row changes its own copy of the valid snapshot, so no row affects another.
TEST_P(WalletSnapshotValidity, ChecksEveryField) {
  JixBaccaratWalletSnapshot snapshot = validSnapshot();
  GetParam().change(snapshot);
  EXPECT_EQ(snapshot.valid(), GetParam().valid);
}

// The rows show the rules. Provider is optional, but only "T9" and "DG" are accepted, with case
// mattering. Table ids 0 and 1000000 are refused. The balance may be 0 but not negative or 1e12.
// The minimum must be above 0, the maximum at least the minimum, the chip from 1 up to the
// maximum, and the time nonzero. `settled` does not matter.
INSTANTIATE_TEST_SUITE_P(
    Fields, WalletSnapshotValidity,
    testing::Values(ValidityCase{"asRead", [](auto&) {}, true},
                    ValidityCase{"withoutProvider", [](auto& s) { s.provider.reset(); }, true},
                    ValidityCase{"unsettledStillValid", [](auto& s) { s.settled = false; }, true},
                    ValidityCase{"dgProvider", [](auto& s) { s.provider = "DG"; }, true},
                    ValidityCase{"lowerCaseProvider", [](auto& s) { s.provider = "t9"; }, false},
                    ValidityCase{"unknownProvider", [](auto& s) { s.provider = "RC"; }, false},
                    ValidityCase{"tableZero", [](auto& s) { s.tableID = 0; }, false},
                    ValidityCase{"tableMillion", [](auto& s) { s.tableID = 1'000'000; }, false},
                    ValidityCase{"zeroBalance", [](auto& s) { s.balanceCents = 0; }, true},
                    ValidityCase{"negativeBalance", [](auto& s) { s.balanceCents = -1; }, false},
                    ValidityCase{"balanceAboveLargest", [](auto& s) { s.balanceCents = 1'000'000'000'000; }, false},
                    ValidityCase{"zeroMinimum", [](auto& s) { s.minimumCents = 0; }, false},
                    ValidityCase{"maximumBelowMinimum", [](auto& s) { s.maximumCents = 99; }, false},
                    ValidityCase{"chipAboveMaximum", [](auto& s) { s.chipCents = 50'001; }, false},
                    ValidityCase{"chipEqualToMaximum", [](auto& s) { s.chipCents = 50'000; }, true},
                    ValidityCase{"zeroChip", [](auto& s) { s.chipCents = 0; }, false},
                    ValidityCase{"zeroTime", [](auto& s) { s.observedAt = 0; }, false}),
    [](const testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

struct FreshCase {
  const char* name;
  std::int64_t now;
  bool fresh;

  friend void PrintTo(const FreshCase& row, std::ostream* out) { *out << row.name; }
};

class WalletSnapshotFreshness : public testing::TestWithParam<FreshCase> {};

TEST_P(WalletSnapshotFreshness, LastsSixSecondsAndNeverBeforeItWasRead) {
  EXPECT_EQ(validSnapshot().fresh(GetParam().now), GetParam().fresh);
}

// Fresh runs from the reading time up to 5999 ms after it. Earlier times, later times and both
// int64 extremes give stale, so the extremes must not wrap into the window.
INSTANTIATE_TEST_SUITE_P(Edges, WalletSnapshotFreshness,
                         testing::Values(FreshCase{"atReading", kObservedAt, true},
                                         FreshCase{"after5999", kObservedAt + 5'999, true},
                                         FreshCase{"after6000", kObservedAt + 6'000, false},
                                         FreshCase{"oneBeforeReading", kObservedAt - 1, false},
                                         FreshCase{"farPast", std::numeric_limits<std::int64_t>::min(), false},
                                         FreshCase{"farFuture", std::numeric_limits<std::int64_t>::max(), false}),
                         [](const testing::TestParamInfo<FreshCase>& info) { return std::string(info.param.name); });

// Freshness also needs a valid snapshot: a zero chip is stale even at the reading time.
TEST(WalletSnapshotFreshness, NeverHoldsForAnInvalidSnapshot) {
  JixBaccaratWalletSnapshot snapshot = validSnapshot();
  snapshot.chipCents = 0;
  EXPECT_FALSE(snapshot.fresh(kObservedAt));
}

TEST(WalletSnapshotJson, RoundTripsTheBankrollObject) {
  JixBaccaratWalletSnapshot snapshot = validSnapshot();
  EXPECT_EQ(JixBaccaratWalletSnapshot::fromJson(snapshot.toJson()), snapshot);
  // With no provider, the key is left out of the JSON and decodes back to no provider, while
  // `providerCode` still gives "T9".
  snapshot.provider.reset();
  const json::Value encoded = snapshot.toJson();
  EXPECT_FALSE(encoded.contains("provider"));
  EXPECT_EQ(JixBaccaratWalletSnapshot::fromJson(encoded), snapshot);
  EXPECT_EQ(snapshot.providerCode(), "T9");
}

// Decoding throws `DecodeError` for a missing key, a number where a bool belongs, a number too
// large for the field, and a provider that is not a string.
TEST(WalletSnapshotJson, RefusesMissingKeysAndWrongTypes) {
  const json::Value good = validSnapshot().toJson();
  json::Value missingChip = good;
  missingChip.erase("chipCents");
  EXPECT_THROW((void)JixBaccaratWalletSnapshot::fromJson(missingChip), json::DecodeError);
  json::Value numericSettled = good;
  numericSettled["settled"] = 1;
  EXPECT_THROW((void)JixBaccaratWalletSnapshot::fromJson(numericSettled), json::DecodeError);
  json::Value hugeBalance = good;
  hugeBalance["balanceCents"] = 1e300;
  EXPECT_THROW((void)JixBaccaratWalletSnapshot::fromJson(hugeBalance), json::DecodeError);
  json::Value numericProvider = good;
  numericProvider["provider"] = 9;
  EXPECT_THROW((void)JixBaccaratWalletSnapshot::fromJson(numericProvider), json::DecodeError);
}

}  // namespace
}  // namespace jix::baccarat
