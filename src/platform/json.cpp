#include "platform/json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/json_parser.hpp"
#include "platform/text.hpp"

namespace jix::platform::json {
namespace {

void setError(ParseError* error, ParseError value) {
  if (error != nullptr) {
    *error = std::move(value);
  }
}

// 2^63 as a double. Every double below it converts to int64 without overflow; the nearest double
// to INT64_MAX is 2^63 itself, hence the strict comparison.
constexpr double kTwoTo63 = 9223372036854775808.0;
// Within ±2^53 every integer is a double and a page's script holds it exactly; such integral
// floats print as integers so that 3.0 and 3 have one canonical form.
constexpr double kTwoTo53 = 9007199254740992.0;

// Counts what canonical() would write, so that a byte limit is checked without building the text.
struct ByteCounter {
  std::size_t size = 0;
  void push_back(char /*byte*/) { ++size; }
  void append(std::string_view text) { size += text.size(); }
};

template <typename Out, typename Number>
void appendNumber(Out& out, Number number) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  out.append(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

template <typename Out>
void appendFloat(Out& out, double number) {
  if (!std::isfinite(number)) {
    // JSON has no spelling for these; JavaScript's JSON.stringify writes null as well.
    out.append("null");
    return;
  }
  if (number == 0) {
    out.push_back('0');  // also for -0.0, which JSON readers would otherwise keep apart
    return;
  }
  if (std::trunc(number) == number && std::fabs(number) <= kTwoTo53) {
    appendNumber(out, static_cast<std::int64_t>(number));
    return;
  }
  appendNumber(out, number);  // shortest text that reads back as the same double
}

template <typename Out>
void appendEscaped(Out& out, std::string_view valid) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t runStart = 0;
  for (std::size_t index = 0; index < valid.size(); ++index) {
    const auto byte = static_cast<unsigned char>(valid[index]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') {
      continue;
    }
    out.append(valid.substr(runStart, index - runStart));
    runStart = index + 1;
    switch (byte) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        out.append("\\u00");
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0x0F]);
        break;
    }
  }
  out.append(valid.substr(runStart));
  out.push_back('"');
}

// Counting a string that is plain ASCII needs one pass and no UTF-8 check: two quotes, and two
// bytes for each escaped quote or backslash and six for other control characters.
void appendString(ByteCounter& out, std::string_view value);

template <typename Out>
void appendString(Out& out, std::string_view value) {
  // Values built in code may hold bytes that are not UTF-8; writing them would make the output
  // something no parser of ours accepts, so they become U+FFFD.
  if (text::isValidUtf8(value)) {
    appendEscaped(out, value);
  } else {
    appendEscaped(out, text::toValidUtf8(value));
  }
}

// What each ASCII byte adds to a string's length when escaped; kNotAscii for the rest.
constexpr std::uint8_t kNotAscii = 0xFF;
constexpr std::array<std::uint8_t, 256> kEscapeCost = [] {
  std::array<std::uint8_t, 256> cost{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) {
    cost[byte] = 5;  // \u00XX
  }
  for (const char shortForm : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) {
    cost[static_cast<unsigned char>(shortForm)] = 1;
  }
  for (std::size_t byte = 0x80; byte < 256; ++byte) {
    cost[byte] = kNotAscii;
  }
  return cost;
}();

void appendString(ByteCounter& out, std::string_view value) {
  std::size_t size = value.size() + 2;
  for (const char c : value) {
    const std::uint8_t cost = kEscapeCost[static_cast<unsigned char>(c)];
    if (cost == kNotAscii) {
      // Multi-byte text, valid or to be replaced: the writer's own rules, counted.
      if (text::isValidUtf8(value)) {
        appendEscaped(out, value);
      } else {
        appendEscaped(out, text::toValidUtf8(value));
      }
      return;
    }
    size += cost;
  }
  out.size += size;
}

template <typename Out>
void appendCanonical(Out& out, const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded: out.append("null"); return;
    case Value::value_t::boolean: out.append(value.get_ref<const Value::boolean_t&>() ? "true" : "false"); return;
    case Value::value_t::number_integer: appendNumber(out, value.get_ref<const Value::number_integer_t&>()); return;
    case Value::value_t::number_unsigned: appendNumber(out, value.get_ref<const Value::number_unsigned_t&>()); return;
    case Value::value_t::number_float: appendFloat(out, value.get_ref<const Value::number_float_t&>()); return;
    case Value::value_t::string: appendString(out, value.get_ref<const Value::string_t&>()); return;
    case Value::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const Value& element : value.get_ref<const Value::array_t&>()) {
        if (!first) {
          out.push_back(',');
        }
        first = false;
        appendCanonical(out, element);
      }
      out.push_back(']');
      return;
    }
    case Value::value_t::object: {
      // The object's map compares keys as unsigned bytes, which is code-point order for UTF-8.
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const Value::object_t&>()) {
        if (!first) {
          out.push_back(',');
        }
        first = false;
        appendString(out, key);
        out.push_back(':');
        appendCanonical(out, member);
      }
      out.push_back('}');
      return;
    }
    case Value::value_t::binary: {
      // Never produced by parse(); written the way the library itself dumps it.
      out.append("{\"bytes\":[");
      bool first = true;
      for (const auto byte : value.get_ref<const Value::binary_t&>()) {
        if (!first) {
          out.push_back(',');
        }
        first = false;
        appendNumber(out, static_cast<unsigned>(byte));
      }
      out.append("],\"subtype\":");
      const auto& binary = value.get_ref<const Value::binary_t&>();
      if (binary.has_subtype()) {
        appendNumber(out, binary.subtype());
      } else {
        out.append("null");
      }
      out.push_back('}');
      return;
    }
  }
}

// Empties the arrays and objects inside `value`, innermost first, so that each container is freed
// with no children left for the library's destructor to move aside.
void releaseChildren(Value& value, std::size_t depth) noexcept {
  const bool deeper = depth < kMaxDepth;
  if (value.is_array()) {
    auto& items = value.get_ref<Value::array_t&>();
    if (deeper) {
      for (Value& item : items) {
        if (item.is_structured()) {
          releaseChildren(item, depth + 1);
        }
      }
    }
    items.clear();
  } else if (value.is_object()) {
    auto& members = value.get_ref<Value::object_t&>();
    if (deeper) {
      for (auto& [key, member] : members) {
        if (member.is_structured()) {
          releaseChildren(member, depth + 1);
        }
      }
    }
    members.clear();
  }
}

// The same order as the object's own map, which compares keys as unsigned bytes.
bool keyBefore(std::string_view left, std::string_view right) {
  if (!left.empty() && !right.empty() && left.front() != right.front()) {
    return static_cast<unsigned char>(left.front()) < static_cast<unsigned char>(right.front());
  }
  return left < right;
}

[[noreturn]] void throwMissing(std::string_view key) { throw DecodeError("missing key \"" + std::string(key) + "\""); }

[[noreturn]] void throwWrongType(std::string_view key, std::string_view expected) {
  throw DecodeError("key \"" + std::string(key) + "\" is not " + std::string(expected));
}

// The checks made before a text is read: its size, and what the library would let through.
bool admissible(std::string_view text, std::size_t maxBytes, ParseError* error) {
  if (text.size() > maxBytes) {
    setError(error,
             {"input of " + std::to_string(text.size()) + " bytes exceeds the limit of " + std::to_string(maxBytes),
              ParseError::Kind::tooLarge});
    return false;
  }
  // The library would skip a byte order mark; JSON exchanged between systems must not carry one,
  // and a page's JSON.parse refuses it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    setError(error, {"byte order mark before JSON text", ParseError::Kind::syntax});
    return false;
  }
  // The library's lexer takes a NUL byte for the end of the input, which would let anything
  // after one pass unseen. JSON text cannot hold a raw NUL anywhere.
  if (text.find('\0') != std::string_view::npos) {
    setError(error, {"NUL byte in JSON text", ParseError::Kind::syntax});
    return false;
  }
  return true;
}

}  // namespace

std::optional<Value> parse(std::string_view text, std::size_t maxBytes, ParseError* error) {
  return parse(text, maxBytes, kMaxDepth, error);
}

std::optional<Value> parse(std::string_view text, std::size_t maxBytes, std::size_t maxDepth, ParseError* error) {
  if (!admissible(text, maxBytes, error)) {
    return std::nullopt;
  }
  try {
    ParseError refusal;
    auto value = detail::parseText(text, maxDepth, refusal);
    if (!value) {
      setError(error, std::move(refusal));
    }
    return value;
  } catch (...) {
    setError(error, {"parser failed (out of memory)", ParseError::Kind::internal});
    return std::nullopt;
  }
}

bool forEachElement(std::string_view text, std::size_t maxBytes, std::size_t maxDepth,
                    const std::function<bool(Value&)>& visit, ParseError* error) {
  if (!admissible(text, maxBytes, error)) {
    return false;
  }
  ParseError refusal;
  try {
    if (detail::forEachElementOf(text, maxDepth, visit, refusal)) {
      return true;
    }
  } catch (const std::bad_alloc&) {
    setError(error, {"parser failed (out of memory)", ParseError::Kind::internal});
    return false;
  }
  // An empty reason: `visit` stopped the reading, nothing in the text was refused.
  if (!refusal.reason.empty()) {
    setError(error, std::move(refusal));
  }
  return false;
}

void release(Value& value) noexcept {
  releaseChildren(value, 0);
  value = nullptr;
}

std::string canonical(const Value& value) {
  std::string out;
  appendCanonical(out, value);
  return out;
}

std::string ordered(const OrderedValue& value) { return value.dump(); }

std::size_t canonicalSize(const Value& value) {
  ByteCounter counter;
  appendCanonical(counter, value);
  return counter.size;
}

std::optional<std::int64_t> asInt(const Value& value) {
  switch (value.type()) {
    case Value::value_t::number_integer: return value.get_ref<const Value::number_integer_t&>();
    case Value::value_t::number_unsigned: {
      // Non-negative integers are stored unsigned and may exceed INT64_MAX.
      const auto number = value.get_ref<const Value::number_unsigned_t&>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(number);
    }
    case Value::value_t::number_float: {
      const double number = value.get_ref<const Value::number_float_t&>();
      if (!std::isfinite(number) || std::trunc(number) != number || number < -kTwoTo63 || number >= kTwoTo63) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(number);
    }
    default: return std::nullopt;
  }
}

std::optional<std::int64_t> asTruncatedInt(const Value& value) {
  if (!value.is_number_float()) {
    return asInt(value);
  }
  const double number = value.get_ref<const Value::number_float_t&>();
  // Written so that NaN fails too; -2^63 is an int64, 2^63 is not.
  if (!(number >= -kTwoTo63 && number < kTwoTo63)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}

std::optional<double> asDouble(const Value& value) {
  switch (value.type()) {
    case Value::value_t::number_integer: return static_cast<double>(value.get_ref<const Value::number_integer_t&>());
    case Value::value_t::number_unsigned: return static_cast<double>(value.get_ref<const Value::number_unsigned_t&>());
    case Value::value_t::number_float: {
      const double number = value.get_ref<const Value::number_float_t&>();
      if (!std::isfinite(number)) {
        return std::nullopt;
      }
      return number;
    }
    default: return std::nullopt;
  }
}

std::optional<bool> asBool(const Value& value) {
  if (!value.is_boolean()) {
    return std::nullopt;
  }
  return value.get_ref<const Value::boolean_t&>();
}

std::optional<std::string> asString(const Value& value) {
  if (!value.is_string()) {
    return std::nullopt;
  }
  return value.get_ref<const Value::string_t&>();
}

ObjectReader::ObjectReader(const Value& value) : object_(value) {
  if (!value.is_object()) {
    throw DecodeError("value is not an object");
  }
  const auto& members = value.get_ref<const Value::object_t&>();
  if (members.size() >= kIndexedMembers) {
    index_.reserve(members.size());
    for (const auto& [key, member] : members) {
      index_.push_back({key, &member});
    }
  }
}

const Value* ObjectReader::find(std::string_view key) const {
  if (index_.empty()) {
    const auto& members = object_.get_ref<const Value::object_t&>();
    const auto found = members.find(key);
    return found == members.end() ? nullptr : &found->second;
  }
  const auto found =
      std::lower_bound(index_.begin(), index_.end(), key,
                       [](const Member& member, std::string_view wanted) { return keyBefore(member.key, wanted); });
  return found == index_.end() || found->key != key ? nullptr : found->value;
}

namespace {

const Value& requirePresent(const Value* member, std::string_view key) {
  if (member == nullptr) {
    throwMissing(key);
  }
  return *member;
}

// The member when present and not null; nullptr otherwise.
const Value* presentNotNull(const Value* member) { return (member == nullptr || member->is_null()) ? nullptr : member; }

template <typename Result, typename Convert>
Result requireAs(const Value* member, std::string_view key, std::string_view expected, Convert convert) {
  auto converted = convert(requirePresent(member, key));
  if (!converted) {
    throwWrongType(key, expected);
  }
  return std::move(*converted);
}

template <typename Result, typename Convert>
std::optional<Result> optionalAs(const Value* member, std::string_view key, std::string_view expected,
                                 Convert convert) {
  member = presentNotNull(member);
  if (member == nullptr) {
    return std::nullopt;
  }
  auto converted = convert(*member);
  if (!converted) {
    throwWrongType(key, expected);
  }
  return converted;
}

constexpr std::string_view kInteger = "an integer";
constexpr std::string_view kNumber = "a finite number";
constexpr std::string_view kBoolean = "a boolean";
constexpr std::string_view kString = "a string";
constexpr std::string_view kArray = "an array";
constexpr std::string_view kObject = "an object";

}  // namespace

bool ObjectReader::has(std::string_view key) const { return find(key) != nullptr; }

bool ObjectReader::isAbsentOrNull(std::string_view key) const { return presentNotNull(find(key)) == nullptr; }

std::int64_t ObjectReader::requireInt(std::string_view key) const {
  return requireAs<std::int64_t>(find(key), key, kInteger, asInt);
}

double ObjectReader::requireDouble(std::string_view key) const {
  return requireAs<double>(find(key), key, kNumber, asDouble);
}

bool ObjectReader::requireBool(std::string_view key) const { return requireAs<bool>(find(key), key, kBoolean, asBool); }

std::string ObjectReader::requireString(std::string_view key) const {
  return requireAs<std::string>(find(key), key, kString, asString);
}

const Value& ObjectReader::requireArray(std::string_view key) const {
  const Value& member = requirePresent(find(key), key);
  if (!member.is_array()) {
    throwWrongType(key, kArray);
  }
  return member;
}

const Value& ObjectReader::requireObject(std::string_view key) const {
  const Value& member = requirePresent(find(key), key);
  if (!member.is_object()) {
    throwWrongType(key, kObject);
  }
  return member;
}

std::optional<std::int64_t> ObjectReader::optionalInt(std::string_view key) const {
  return optionalAs<std::int64_t>(find(key), key, kInteger, asInt);
}

std::optional<double> ObjectReader::optionalDouble(std::string_view key) const {
  return optionalAs<double>(find(key), key, kNumber, asDouble);
}

std::optional<bool> ObjectReader::optionalBool(std::string_view key) const {
  return optionalAs<bool>(find(key), key, kBoolean, asBool);
}

std::optional<std::string> ObjectReader::optionalString(std::string_view key) const {
  return optionalAs<std::string>(find(key), key, kString, asString);
}

const Value* ObjectReader::optionalArray(std::string_view key) const {
  const Value* member = presentNotNull(find(key));
  if (member != nullptr && !member->is_array()) {
    throwWrongType(key, kArray);
  }
  return member;
}

const Value* ObjectReader::optionalObject(std::string_view key) const {
  const Value* member = presentNotNull(find(key));
  if (member != nullptr && !member->is_object()) {
    throwWrongType(key, kObject);
  }
  return member;
}

std::vector<std::string> ObjectReader::unknownKeys(std::initializer_list<std::string_view> known) const {
  std::vector<std::string> unknown;
  for (const auto& [key, member] : object_.get_ref<const Value::object_t&>()) {
    bool isKnown = false;
    for (const std::string_view name : known) {
      if (name == key) {
        isKnown = true;
        break;
      }
    }
    if (!isKnown) {
      unknown.push_back(key);
    }
  }
  return unknown;
}

}  // namespace jix::platform::json
