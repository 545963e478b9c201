/*
 * Works out, settles and serializes the forecast of a single round. The advised side comes from
 * comparing the banker's commission EV with the player's EV. Advice stored at lock time takes
 * precedence over recomputing it from the odds. Once a result is attached, paperReturn and
 * brierScore score the forecast against it.
 */
#include "baccarat/model/t9_shoe_forecast.hpp"

#include "baccarat/model/json_coding.hpp"

namespace jix::baccarat {

std::string T9ShoeForecast::advisedSide(const BaccaratOdds& odds) {
  // The comparison is >=, so equal EVs go to the banker. For example, if both are -0.01, the
  // advice is "banker".
  return odds.bankerCommission5EV() >= odds.playerEV() ? "banker" : "player";
}

double T9ShoeForecast::expectedValue(const BaccaratOdds& odds, const std::string& side) {
  // Any side other than "banker", including "tie", gets the player's EV.
  return side == "banker" ? odds.bankerCommission5EV() : odds.playerEV();
}

// Stored advice wins; the odds are only consulted for a forecast saved without adviceSide.
std::string T9ShoeForecast::side() const { return adviceSide ? *adviceSide : advisedSide(odds); }

// Without a stored EV, this falls back to the EV of side(), and side() may itself be stored
// advice.
double T9ShoeForecast::expectedReturn() const { return adviceEV ? *adviceEV : expectedValue(odds, side()); }

std::optional<double> T9ShoeForecast::paperReturn() const {
  if (!result) {
    return std::nullopt;
  }
  const std::string advised = side();
  // A tie is checked before the mismatch, so it settles at 0 even though a tie is never advised.
  if (result->winner == "tie") {
    return 0.0;
  }
  if (result->winner != advised) {
    return -1.0;
  }
  // A winning banker bet pays 0.95 after the 5% commission; a winning player bet pays 1.
  return advised == "banker" ? 0.95 : 1.0;
}

std::optional<double> T9ShoeForecast::brierScore() const {
  if (!result) {
    return std::nullopt;
  }
  const auto term = [this](double probability, const char* side) {
    const double actual = result->winner == side ? 1.0 : 0.0;
    return (probability - actual) * (probability - actual);
  };
  // Each outcome adds (p - actual)², so the sum lies between 0 and 2. For example, with banker
  // 0.45, player 0.45, tie 0.1 and a banker win: 0.3025 + 0.2025 + 0.01 = 0.515.
  return term(odds.banker, "banker") + term(odds.player, "player") + term(odds.tie, "tie");
}

json_coding::Ordered T9ShoeForecast::toJson() const {
  json_coding::Ordered out = json_coding::Ordered::object();
  out["roundID"] = roundID;
  out["inputHash"] = inputHash;
  out["knownRounds"] = knownRounds;
  out["knownCards"] = knownCards;
  out["lockedAt"] = lockedAt;
  out["odds"] = odds.toJson();
  // Absent optionals are left out as keys, and fromJson reads missing keys back as nullopt.
  if (result) out["result"] = result->toJson();
  if (adviceSide) out["adviceSide"] = *adviceSide;
  if (adviceEV) out["adviceEV"] = *adviceEV;
  if (policy) out["policy"] = *policy;
  return out;
}

T9ShoeForecast T9ShoeForecast::fromJson(const json_coding::Value& value) {
  const json_coding::ObjectReader reader(value);
  T9ShoeForecast forecast;
  forecast.roundID = reader.requireString("roundID");
  forecast.inputHash = reader.requireString("inputHash");
  forecast.knownRounds = reader.requireInt("knownRounds");
  forecast.knownCards = reader.requireInt("knownCards");
  forecast.lockedAt = reader.requireInt("lockedAt");
  forecast.odds = BaccaratOdds::fromJson(reader.requireObject("odds"));
  if (const auto* result = reader.optionalObject("result")) {
    forecast.result = T9BaccaratResult::fromJson(*result);
  }
  forecast.adviceSide = reader.optionalString("adviceSide");
  forecast.adviceEV = reader.optionalDouble("adviceEV");
  forecast.policy = reader.optionalString("policy");
  return forecast;
}

}  // namespace jix::baccarat
