#include "baccarat/model/t9_shoe_forecast.hpp"

namespace jix::baccarat {

std::string T9ShoeForecast::advisedSide(const BaccaratOdds& odds) {
  return odds.bankerCommission5EV() >= odds.playerEV() ? "banker" : "player";
}

double T9ShoeForecast::expectedValue(const BaccaratOdds& odds, const std::string& side) {
  return side == "banker" ? odds.bankerCommission5EV() : odds.playerEV();
}

std::string T9ShoeForecast::side() const { return adviceSide ? *adviceSide : advisedSide(odds); }

double T9ShoeForecast::expectedReturn() const { return adviceEV ? *adviceEV : expectedValue(odds, side()); }

std::optional<double> T9ShoeForecast::paperReturn() const {
  if (!result) {
    return std::nullopt;
  }
  const std::string advised = side();
  if (result->winner == "tie") {
    return 0.0;
  }
  if (result->winner != advised) {
    return -1.0;
  }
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
  return term(odds.banker, "banker") + term(odds.player, "player") + term(odds.tie, "tie");
}

}  // namespace jix::baccarat
