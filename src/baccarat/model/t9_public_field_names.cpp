/*
 * Decodes both name lists; a missing array or a non-string entry throws before anything is
 * returned.
 */
#include "baccarat/model/t9_public_field_names.hpp"

#include "baccarat/model/json_coding.hpp"

namespace jix::baccarat {

T9PublicFieldNames T9PublicFieldNames::fromJson(const platform::json::Value& value) {
  const json_coding::ObjectReader reader(value);
  return {json_coding::strings(reader.requireArray("table")), json_coding::strings(reader.requireArray("result"))};
}

}  // namespace jix::baccarat
