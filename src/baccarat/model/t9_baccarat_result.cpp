/*
 * Checks a dealt hand against the baccarat rules, gives its winner's title, and converts it to and
 * from ordered JSON. valid() first turns each side's card codes into ranks with
 * T9Identifiers::cardRank. It then asks BaccaratMath whether the two hands are legal and what they
 * total, and only then compares the reported points and winner.
 */
#include "baccarat/model/t9_baccarat_result.hpp"

#include "baccarat/model/baccarat_math.hpp"
#include "baccarat/model/json_coding.hpp"
#include "baccarat/model/t9_identifiers.hpp"

namespace jix::baccarat {

// Stops at the first malformed code, so one bad card voids the whole side; an empty list gives an
// empty vector, not nothing.
std::optional<std::vector<int>> T9BaccaratResult::ranks(const std::vector<std::string>& codes) {
  std::vector<int> out;
  out.reserve(codes.size());
  for (const auto& code : codes) {
    const auto rank = T9Identifiers::cardRank(code);
    if (!rank) {
      return std::nullopt;
    }
    out.push_back(*rank);
  }
  return out;
}

bool T9BaccaratResult::valid() const {
  const auto player = ranks(playerCards);
  const auto banker = ranks(bankerCards);
  // Points are only computed for hands that BaccaratMath accepts as a legal draw.
  if (!player || !banker || !BaccaratMath::legal(*player, *banker)) {
    return false;
  }
  const int playerTotal = BaccaratMath::points(*player);
  const int bankerTotal = BaccaratMath::points(*banker);
  if (playerPoints != playerTotal || bankerPoints != bankerTotal) {
    return false;
  }
  // Equal totals expect "tie"; for example, totals of 7 against 5 expect "player".
  const char* expected = playerTotal > bankerTotal ? "player" : bankerTotal > playerTotal ? "banker" : "tie";
  return winner == expected;
}

std::string_view T9BaccaratResult::winnerTitle() const {
  if (winner == "banker") {
    return "莊";
  }
  if (winner == "player") {
    return "閒";
  }
  // Any other winner text, including one that valid() would refuse, gets the tie title.
  return "和";
}

json_coding::Ordered T9BaccaratResult::toJson() const {
  json_coding::Ordered out = json_coding::Ordered::object();
  out["playerCards"] = json_coding::array(playerCards);
  out["bankerCards"] = json_coding::array(bankerCards);
  out["playerPoints"] = playerPoints;
  out["bankerPoints"] = bankerPoints;
  out["winner"] = winner;
  return out;
}

// Only types are read here; card codes, card counts and points are checked by valid(), not by
// decoding.
T9BaccaratResult T9BaccaratResult::fromJson(const json_coding::Value& value) {
  const json_coding::ObjectReader reader(value);
  T9BaccaratResult result;
  result.playerCards = json_coding::strings(reader.requireArray("playerCards"));
  result.bankerCards = json_coding::strings(reader.requireArray("bankerCards"));
  result.playerPoints = reader.requireInt("playerPoints");
  result.bankerPoints = reader.requireInt("bankerPoints");
  result.winner = reader.requireString("winner");
  return result;
}

}  // namespace jix::baccarat
