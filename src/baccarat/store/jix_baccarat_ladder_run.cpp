/*
 * Checks, queries and serialises one ladder run. `valid` holds the run to its ladder-style plan:
 * the id is UUID text, the stage indexes the multipliers, and each bet is valid, takes the
 * platform's round form, comes no earlier than the start and is unique within the run. `pending`
 * finds the bet still holding the ladder. `fromJson` checks only keys and types and leaves every
 * rule to `valid`.
 */
#include "baccarat/store/jix_baccarat_ladder_run.hpp"

#include <algorithm>
#include <unordered_set>

#include "baccarat/model/json_coding.hpp"
#include "platform/uuid.hpp"

namespace jix::baccarat {

namespace json = platform::json;

// Returns a copy of the first pending bet in confirmation order, not a reference into `bets`.
std::optional<JixBaccaratManualBet> JixBaccaratLadderRun::pending() const {
  const auto found =
      std::find_if(bets.begin(), bets.end(), [](const JixBaccaratManualBet& bet) { return bet.pending(); });
  if (found == bets.end()) {
    return std::nullopt;
  }
  return *found;
}

bool JixBaccaratLadderRun::valid() const {
  if (!platform::Uuid::isValidText(id) || !config.valid() || config.stakeStyle != JixBaccaratStakeStyle::ladder) {
    return false;
  }
  const auto stages = static_cast<std::int64_t>(config.ladderMultipliers.size());
  // `level` must index the multiplier list, so a run with no multipliers can never be valid.
  if (baselineCents < 1 || startedAt < 1 || level < 0 || level >= stages || bets.size() > kMaxBets) {
    return false;
  }
  std::unordered_set<std::string> keys;
  for (const JixBaccaratManualBet& bet : bets) {
    // A bet is refused if it is invalid by itself, uses another platform's round form, or was
    // confirmed before the run started.
    if (!bet.valid() || !acceptsRound(config.platform, bet.roundID) || bet.confirmedAt < startedAt) {
      return false;
    }
    // A bet's stage is checked against this run's own stage count, which can be tighter than the
    // bet's `kMaxLevel`. Uniqueness here covers one run; the journal repeats it across runs.
    if (bet.level < 0 || bet.level >= stages || !keys.insert(bet.id()).second) {
      return false;
    }
  }
  return true;
}

json::Value JixBaccaratLadderRun::toJson() const {
  json::Value object = json::Value::object();
  object["id"] = id;
  object["config"] = config.toJson();
  object["baselineCents"] = baselineCents;
  object["startedAt"] = startedAt;
  object["level"] = level;
  object["paused"] = paused;
  object["bets"] = json_coding::array(bets);
  return object;
}

JixBaccaratLadderRun JixBaccaratLadderRun::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixBaccaratLadderRun run;
  run.id = reader.requireString("id");
  run.config = JixBaccaratBudgetConfig::fromJson(reader.requireObject("config"));
  run.baselineCents = reader.requireInt("baselineCents");
  run.startedAt = reader.requireInt("startedAt");
  run.level = reader.requireInt("level");
  run.paused = reader.requireBool("paused");
  run.bets = json_coding::list<JixBaccaratManualBet>(reader.requireArray("bets"), JixBaccaratManualBet::fromJson);
  return run;
}

}  // namespace jix::baccarat
