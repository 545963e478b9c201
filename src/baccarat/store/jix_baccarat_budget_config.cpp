/*
 * Checks, writes and reads back a stored betting plan. valid requires every amount from 1 through
 * kMaxCents and the risk from 1 through kMaxRiskBPS, and for a ladder plan it requires the
 * multiplier list to survive the panel's own text reading. toJson writes every field, leaving out
 * capitalCents when it is absent. fromJson requires the same fields back and throws
 * json::DecodeError on a ladder element that is not an integer, but it applies no range checks, so
 * callers check the result with valid().
 */
#include "baccarat/store/jix_baccarat_budget_config.hpp"

#include <string>

#include "baccarat/store/jix_baccarat_plan_money.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace json = platform::json;

namespace {

// The range is inclusive, and zero or a negative amount is out of it.
bool inAmountRange(std::int64_t cents) { return cents >= 1 && cents <= JixBaccaratBudgetConfig::kMaxCents; }

}  // namespace

bool JixBaccaratBudgetConfig::valid() const {
  if (!inAmountRange(targetCents) || !inAmountRange(maxLossCents) || !inAmountRange(fixedCents)) {
    return false;
  }
  if (riskBPS < 1 || riskBPS > kMaxRiskBPS) {
    return false;
  }
  // A capital, when present, must cover the maximum loss: a maximum loss of 5000 with a capital of
  // 4000 is invalid.
  if (capitalCents && (!inAmountRange(*capitalCents) || *capitalCents < maxLossCents)) {
    return false;
  }
  // The ladder list is checked only for the ladder style, so other styles accept any stored list.
  if (stakeStyle == JixBaccaratStakeStyle::ladder) {
    // The list must survive the same reading the panel applies to typed text, so a stored plan
    // can never hold a ladder the user could not have entered.
    if (ladderMultipliers.empty() || ladderMultipliers.size() > JixBaccaratPlanMoney::kMaxLadderStages) {
      return false;
    }
    // The multipliers 1, 2 and 4 are joined as "1,2,4" and then read back the way typed text is.
    std::string joined;
    for (std::size_t index = 0; index < ladderMultipliers.size(); ++index) {
      if (index > 0) {
        joined += ',';
      }
      joined += platform::text::formatInt(ladderMultipliers[index]);
    }
    const auto readBack = JixBaccaratPlanMoney::ladder(joined);
    // A list the reading rejects or reads differently, for example through a value it would change
    // or refuse, makes the plan invalid.
    if (!readBack || *readBack != ladderMultipliers) {
      return false;
    }
  }
  return true;
}

json::Value JixBaccaratBudgetConfig::toJson() const {
  json::Value object = json::Value::object();
  object["platform"] = platform::toJson(platform);
  object["targetCents"] = targetCents;
  object["maxLossCents"] = maxLossCents;
  object["fixedCents"] = fixedCents;
  object["riskBPS"] = riskBPS;
  object["stakeStyle"] = platform::toJson(stakeStyle);
  object["strategy"] = platform::toJson(strategy);
  if (capitalCents) {
    object["capitalCents"] = *capitalCents;
  }
  // The list is always written, even when empty, because fromJson requires the array.
  object["ladderMultipliers"] = ladderMultipliers;
  object["ladderRule"] = platform::toJson(ladderRule);
  return object;
}

JixBaccaratBudgetConfig JixBaccaratBudgetConfig::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixBaccaratBudgetConfig config;
  config.platform = platform::requireRawValue<JixBaccaratPlatform>(reader, "platform");
  config.targetCents = reader.requireInt("targetCents");
  config.maxLossCents = reader.requireInt("maxLossCents");
  config.fixedCents = reader.requireInt("fixedCents");
  config.riskBPS = reader.requireInt("riskBPS");
  config.stakeStyle = platform::requireRawValue<JixBaccaratStakeStyle>(reader, "stakeStyle");
  config.strategy = platform::requireRawValue<JixBaccaratPlanStrategy>(reader, "strategy");
  config.capitalCents = reader.optionalInt("capitalCents");
  // The list is cleared so that only the stored multipliers remain, not the ones a default config
  // starts with.
  config.ladderMultipliers.clear();
  for (const json::Value& element : reader.requireArray("ladderMultipliers")) {
    // A non-integer element stops the whole read instead of being skipped.
    const std::optional<std::int64_t> multiplier = json::asInt(element);
    if (!multiplier) {
      throw json::DecodeError("ladderMultipliers holds a value that is not an integer");
    }
    config.ladderMultipliers.push_back(*multiplier);
  }
  config.ladderRule = platform::requireRawValue<JixBaccaratLadderRule>(reader, "ladderRule");
  return config;
}

}  // namespace jix::baccarat
