/*
 * Encodes one recorded round as an ordered JSON object with its result nested, and decodes it back
 * through ObjectReader, throwing at the first missing or mistyped key.
 */
#include "baccarat/model/t9_baccarat_round.hpp"

#include "baccarat/model/json_coding.hpp"

namespace jix::baccarat {

json_coding::Ordered T9BaccaratRound::toJson() const {
  json_coding::Ordered out = json_coding::Ordered::object();
  out["tableID"] = tableID;
  out["roundID"] = roundID;
  out["result"] = result.toJson();
  out["observedAt"] = observedAt;
  return out;
}

T9BaccaratRound T9BaccaratRound::fromJson(const json_coding::Value& value) {
  const json_coding::ObjectReader reader(value);
  T9BaccaratRound round;
  round.tableID = reader.requireInt("tableID");
  round.roundID = reader.requireString("roundID");
  // Errors from the nested T9BaccaratResult::fromJson propagate unchanged, so no round is returned
  // half decoded.
  round.result = T9BaccaratResult::fromJson(reader.requireObject("result"));
  round.observedAt = reader.requireInt("observedAt");
  return round;
}

}  // namespace jix::baccarat
