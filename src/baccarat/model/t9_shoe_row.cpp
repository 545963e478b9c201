/*
 * Validates one row of a followed shoe and converts it to and from JSON under the keys index,
 * roundId and result, handing the result to its own coding.
 */
#include "baccarat/model/t9_shoe_row.hpp"

#include "baccarat/model/json_coding.hpp"
#include "baccarat/model/t9_identifiers.hpp"

namespace jix::baccarat {

bool T9ShoeRow::valid() const {
  // With kMostRoadEntries at 128, an index of 127 passes, while 128 or -1 fails.
  return index >= 0 && index < kMostRoadEntries && T9Identifiers::isRoundID(roundId) && result.valid();
}

json_coding::Ordered T9ShoeRow::toJson() const {
  json_coding::Ordered out = json_coding::Ordered::object();
  out["index"] = index;
  out["roundId"] = roundId;
  out["result"] = result.toJson();
  return out;
}

T9ShoeRow T9ShoeRow::fromJson(const json_coding::Value& value) {
  const json_coding::ObjectReader reader(value);
  T9ShoeRow row;
  row.index = reader.requireInt("index");
  row.roundId = reader.requireString("roundId");
  row.result = T9BaccaratResult::fromJson(reader.requireObject("result"));
  return row;
}

}  // namespace jix::baccarat
