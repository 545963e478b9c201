// The bounded JSON parser and the strict readers: any text is parsed or refused without a crash,
// and what is accepted obeys the written form's promises.

#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "platform/json.hpp"

namespace {

using namespace jix::platform::json;

void readEverything(const Value& value) {
  (void)asInt(value);
  (void)asTruncatedInt(value);
  (void)asDouble(value);
  (void)asBool(value);
  (void)asString(value);
  if (value.is_object()) {
    const ObjectReader reader(value);
    (void)reader.unknownKeys({"channel", "nonce", "checkedAt"});
    for (const auto& [key, member] : value.items()) {
      try {
        (void)reader.optionalInt(key);
      } catch (const DecodeError&) {
      }
      try {
        (void)reader.requireString(key);
      } catch (const DecodeError&) {
      }
      readEverything(member);
    }
  } else if (value.is_array()) {
    for (const auto& item : value) readEverything(item);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = jix::fuzz::text(data, size);
  ParseError error;
  const auto value = parse(input, 1 << 20, &error);
  // A tighter depth limit may only refuse more.
  const auto shallow = parse(input, 1 << 20, 8, nullptr);
  if (shallow && !value) std::abort();
  if (!value) {
    if (error.reason.empty()) std::abort();
    return 0;
  }
  readEverything(*value);
  // The canonical form reads back as the same value and is written again byte for byte, and its
  // counted size is its length.
  const std::string written = canonical(*value);
  if (canonicalSize(*value) != written.size()) std::abort();
  const auto again = parse(written, written.size() + 1, nullptr);
  if (!again || canonical(*again) != written) std::abort();
  return 0;
}
