/*
 * Encodes a round history document as an ordered JSON object and decodes it back. Each record is
 * delegated to T9BaccaratRound and the conflicts are read as plain strings. Decoding throws at the
 * first missing or mistyped key and checks no values.
 */
#include "baccarat/model/t9_baccarat_history.hpp"

#include "baccarat/model/json_coding.hpp"

namespace jix::baccarat {

json_coding::Ordered T9BaccaratHistory::toJson() const {
  json_coding::Ordered out = json_coding::Ordered::object();
  out["schema"] = schema;
  out["origin"] = origin;
  out["records"] = json_coding::array(records);
  out["conflicts"] = json_coding::array(conflicts);
  out["needsReview"] = needsReview;
  return out;
}

T9BaccaratHistory T9BaccaratHistory::fromJson(const json_coding::Value& value) {
  const json_coding::ObjectReader reader(value);
  T9BaccaratHistory history;
  history.schema = reader.requireInt("schema");
  history.origin = reader.requireString("origin");
  // Each record goes through T9BaccaratRound::fromJson, so one record with a bad nested result
  // fails the whole history.
  history.records = json_coding::list<T9BaccaratRound>(reader.requireArray("records"), T9BaccaratRound::fromJson);
  history.conflicts = json_coding::strings(reader.requireArray("conflicts"));
  history.needsReview = reader.requireBool("needsReview");
  return history;
}

}  // namespace jix::baccarat
