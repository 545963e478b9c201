/*
 * Checks the budget plan's validity rules and its JSON form. A table of named cases each makes one
 * change to a known-good config and states whether valid() must then accept it, so every case
 * differs from the baseline by a single edit. Two more tests round-trip the config through toJson
 * and fromJson. They also feed fromJson damaged documents that must throw
 * platform::json::DecodeError.
 */
#include "baccarat/store/jix_baccarat_budget_config.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace jix::baccarat {
namespace {

namespace json = platform::json;

// Baseline that passes valid(): a target of 100,000 cents, a stop-loss of 50,000, a fixed stake of
// 10,000 and a risk of 100 basis points, with capital left unset. Every validity case starts from
// a fresh copy of it.
JixBaccaratBudgetConfig validConfig() {
  JixBaccaratBudgetConfig config;
  config.targetCents = 100'000;
  config.maxLossCents = 50'000;
  config.fixedCents = 10'000;
  config.riskBPS = 100;
  return config;
}

// One table row: change edits the baseline copy, and valid is what valid() must return afterwards.
struct ValidityCase {
  const char* name;
  std::function<void(JixBaccaratBudgetConfig&)> change;
  bool valid;

  // Lets gtest print a row by its name rather than as raw bytes when a case fails.
  friend void PrintTo(const ValidityCase& row, std::ostream* out) { *out << row.name; }
};

class BudgetConfigValidity : public testing::TestWithParam<ValidityCase> {};

TEST_P(BudgetConfigValidity, ChecksEveryField) {
  JixBaccaratBudgetConfig config = validConfig();
  GetParam().change(config);
  EXPECT_EQ(config.valid(), GetParam().valid);
}

// The bounds tested here: target from 1 to 999,999,999,999 cents, stop-loss above zero, fixed
// stake not negative, and risk from 1 to 10,000 basis points. An optional capital must lie between
// the stop-loss (50,000 here, inclusive) and 999,999,999,999. The multiplier list only matters for
// the ladder style. Fixed and percent accept it empty or decreasing. Ladder refuses it empty, with
// {1, 3, 2}, with a zero or with thirteen entries.
INSTANTIATE_TEST_SUITE_P(
    Fields, BudgetConfigValidity,
    testing::Values(ValidityCase{"defaults", [](auto&) {}, true},
                    ValidityCase{"zeroTarget", [](auto& c) { c.targetCents = 0; }, false},
                    ValidityCase{"largestTarget", [](auto& c) { c.targetCents = 999'999'999'999; }, true},
                    ValidityCase{"targetAboveLargest", [](auto& c) { c.targetCents = 1'000'000'000'000; }, false},
                    ValidityCase{"zeroLoss", [](auto& c) { c.maxLossCents = 0; }, false},
                    ValidityCase{"negativeFixed", [](auto& c) { c.fixedCents = -1; }, false},
                    ValidityCase{"zeroRisk", [](auto& c) { c.riskBPS = 0; }, false},
                    ValidityCase{"wholeCapitalRisk", [](auto& c) { c.riskBPS = 10'000; }, true},
                    ValidityCase{"riskAboveWhole", [](auto& c) { c.riskBPS = 10'001; }, false},
                    ValidityCase{"capitalEqualToLoss", [](auto& c) { c.capitalCents = 50'000; }, true},
                    ValidityCase{"capitalOneCentBelowLoss", [](auto& c) { c.capitalCents = 49'999; }, false},
                    ValidityCase{"capitalAboveLargest", [](auto& c) { c.capitalCents = 1'000'000'000'000; }, false},
                    ValidityCase{"fixedWithEmptyLadder", [](auto& c) { c.ladderMultipliers.clear(); }, true},
                    ValidityCase{"percentWithDecreasingLadder",
                                 [](auto& c) {
                                   c.stakeStyle = JixBaccaratStakeStyle::percent;
                                   c.ladderMultipliers = {3, 1};
                                 },
                                 true},
                    ValidityCase{"ladderWithDefaultMultipliers",
                                 [](auto& c) { c.stakeStyle = JixBaccaratStakeStyle::ladder; }, true},
                    ValidityCase{"ladderWithEmptyList",
                                 [](auto& c) {
                                   c.stakeStyle = JixBaccaratStakeStyle::ladder;
                                   c.ladderMultipliers.clear();
                                 },
                                 false},
                    ValidityCase{"ladderNotIncreasing",
                                 [](auto& c) {
                                   c.stakeStyle = JixBaccaratStakeStyle::ladder;
                                   c.ladderMultipliers = {1, 3, 2};
                                 },
                                 false},
                    ValidityCase{"ladderWithZero",
                                 [](auto& c) {
                                   c.stakeStyle = JixBaccaratStakeStyle::ladder;
                                   c.ladderMultipliers = {0, 1};
                                 },
                                 false},
                    ValidityCase{"ladderOfThirteen",
                                 [](auto& c) {
                                   c.stakeStyle = JixBaccaratStakeStyle::ladder;
                                   c.ladderMultipliers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
                                 },
                                 false}),
    [](const testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

// While capital is unset its key is left out, so decoding must give back an unset capital for
// equality to hold; once set to 70,000 it is written as a plain integer.
TEST(BudgetConfigJson, RoundTripsAndOmitsAnAbsentCapital) {
  JixBaccaratBudgetConfig config = validConfig();
  config.platform = JixBaccaratPlatform::dg;
  config.stakeStyle = JixBaccaratStakeStyle::ladder;
  config.strategy = JixBaccaratPlanStrategy::double_;
  config.ladderMultipliers = {1, 3, 9};
  config.ladderRule = JixBaccaratLadderRule::lossUpWinDown;

  const json::Value encoded = config.toJson();
  EXPECT_FALSE(encoded.contains("capitalCents"));
  // Platform and ladder rule are written as their display text, not as their enumerator names.
  EXPECT_EQ(encoded["platform"], "DG 真人");
  EXPECT_EQ(encoded["ladderRule"], "輸升一階・贏退一階");
  EXPECT_EQ(JixBaccaratBudgetConfig::fromJson(encoded), config);

  config.capitalCents = 70'000;
  EXPECT_EQ(config.toJson()["capitalCents"], 70'000);
  EXPECT_EQ(JixBaccaratBudgetConfig::fromJson(config.toJson()), config);
}

TEST(BudgetConfigJson, RefusesUnknownRawValuesMissingKeysAndWrongTypes) {
  const json::Value good = validConfig().toJson();
  // Each damaged document must throw DecodeError; its dump is printed when it does not.
  const auto fails = [](json::Value value) {
    EXPECT_THROW((void)JixBaccaratBudgetConfig::fromJson(value), json::DecodeError) << value.dump();
  };
  json::Value unknownPlatform = good;
  unknownPlatform["platform"] = "t9";
  fails(unknownPlatform);
  json::Value unknownRule = good;
  // winUpLossReset is an enumerator name, not a stored raw value, so it is refused like any
  // unknown text, as the lowercase t9 above is.
  unknownRule["ladderRule"] = "winUpLossReset";
  fails(unknownRule);
  json::Value missingRisk = good;
  missingRisk.erase("riskBPS");
  fails(missingRisk);
  json::Value fractionalTarget = good;
  // A cents field holding a fraction is refused rather than truncated.
  fractionalTarget["targetCents"] = 1.5;
  fails(fractionalTarget);
  json::Value textMultiplier = good;
  // One text element inside the multiplier array is enough to refuse the whole document.
  textMultiplier["ladderMultipliers"] = json::Value::array({1, "2"});
  fails(textMultiplier);
  // A top-level array instead of an object is refused as a whole.
  fails(json::Value::array());
}

}  // namespace
}  // namespace jix::baccarat
