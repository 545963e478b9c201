/*
 * Writes the nine odds fields to a JSON object and reads them back under the same keys. Decoding
 * requires every key to hold a number and applies no range or sum check.
 */
#include "baccarat/model/baccarat_odds.hpp"

#include "baccarat/model/json_coding.hpp"

namespace jix::baccarat {

using namespace json_coding;

Ordered BaccaratOdds::toJson() const {
  // ordered_json keeps insertion order, so the keys come out in the order written here rather than
  // sorted.
  Ordered out = Ordered::object();
  out["banker"] = banker;
  out["player"] = player;
  out["tie"] = tie;
  out["bankerPair"] = bankerPair;
  out["playerPair"] = playerPair;
  out["small"] = small;
  out["big"] = big;
  out["bankerSixTwo"] = bankerSixTwo;
  out["bankerSixThree"] = bankerSixThree;
  return out;
}

BaccaratOdds BaccaratOdds::fromJson(const Value& value) {
  const ObjectReader reader(value);
  BaccaratOdds odds;
  odds.banker = reader.requireDouble("banker");
  odds.player = reader.requireDouble("player");
  odds.tie = reader.requireDouble("tie");
  odds.bankerPair = reader.requireDouble("bankerPair");
  odds.playerPair = reader.requireDouble("playerPair");
  odds.small = reader.requireDouble("small");
  odds.big = reader.requireDouble("big");
  odds.bankerSixTwo = reader.requireDouble("bankerSixTwo");
  odds.bankerSixThree = reader.requireDouble("bankerSixThree");
  return odds;
}

}  // namespace jix::baccarat
