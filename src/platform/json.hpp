#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// JSON for everything that crosses a trust boundary: pages, files, the network.
// Parsing is bounded (bytes and nesting) and the typed readers are strict: a value is accepted
// only when it has exactly the JSON type the reader asks for.
namespace jix::platform::json {

using Value = nlohmann::json;
// A value whose members keep the order they were added in, for the files written with ordered().
using OrderedValue = nlohmann::ordered_json;

// Deep nesting would otherwise recurse without bound in the parser and in every reader. This many
// arrays and objects may sit inside one another; one more is refused.
inline constexpr std::size_t kMaxDepth = 64;

struct ParseError {
  enum class Kind {
    tooLarge,          // more than `maxBytes` bytes
    syntax,            // not one JSON text, or data after it
    invalidUtf8,       // ill-formed UTF-8 or an unpaired surrogate escape in a string
    tooDeep,           // more than kMaxDepth nested arrays and objects
    duplicateKey,      // one object names a key twice
    numberOutOfRange,  // a number beyond the range of double, such as 1e400
    internal,          // the parser ran out of memory
  };

  std::string reason;  // short English text for logs; never contains the input
  Kind kind = Kind::syntax;
};

// Parses `text` when it is at most `maxBytes` bytes (checked before parsing), valid UTF-8 JSON,
// nested at most kMaxDepth deep, and has no duplicate keys in any object (a duplicate would make
// two readers of the same text disagree). Returns nullopt and fills `error` otherwise. Nothing
// may follow the value but white space; a byte order mark or a NUL byte is refused. Never throws.
std::optional<Value> parse(std::string_view text, std::size_t maxBytes, ParseError* error = nullptr);
// The same with a tighter nesting limit, for a format whose own depth is known: at most `maxDepth`
// arrays and objects (never more than kMaxDepth) may sit inside one another.
std::optional<Value> parse(std::string_view text, std::size_t maxBytes, std::size_t maxDepth, ParseError* error);
// For a list that may be long: `text` must be one array, read under the same rules, whose elements
// are handed to `visit` one at a time and freed after it, so the whole list is never held as values
// (for a list of records, most of the memory its reading touches). True when the whole text was
// read. False, filling `error`, when it breaks a rule or is not an array; false also as soon as
// `visit` answers false. Elements handed over before a false were handed over: the caller throws
// away what it made of them. Exceptions that `visit` throws pass through.
bool forEachElement(std::string_view text, std::size_t maxBytes, std::size_t maxDepth,
                    const std::function<bool(Value&)>& visit, ParseError* error = nullptr);

// Frees the tree of `value`, innermost arrays and objects first, and leaves it null. The library's
// destructor moves every member of every array and object onto a heap stack of its own before
// freeing it, so that no tree can exhaust the call stack; for a message that parse() has just
// read, whose nesting it bounded, that extra pass cost more than a fifth of taking the message.
// Arrays and objects nested deeper than kMaxDepth are left to the library's destructor.
void release(Value& value) noexcept;

// Two written forms, each for its own files.
// - canonical(): keys sorted, one text per value. Every byte limit on re-encoded data counts it,
//   and the guide and ladder journals are written in it: their format gives key order no meaning,
//   and their writers merge and compare whole documents, which one text per value keeps exact.
// - ordered(): the members in the order the type adds them. The round history and shoe audit
//   files are written in it, because their format fixes that order ("keys not sorted"), as the
//   files of every other writer of the same profile have it.
//
// The canonical compact encoding: keys sorted, no white space, UTF-8 written as is, integral
// numbers without a fraction. Every byte-size limit on re-encoded data counts this form.
// Keys are sorted by bytes (code-point order). A float that is integral and within ±2^53 is
// written as an integer (3.0 → "3", -0.0 → "0"); other floats in their shortest round-trip form
// ("0.1", "1e+300"); NaN and infinities, which only code can put in a Value, as null. Invalid
// UTF-8 in strings and keys is written as U+FFFD. Parsing the output and writing it again gives
// the same bytes.
std::string canonical(const Value& value);
// The ordered compact encoding: members in insertion order, no white space, UTF-8 written as is,
// numbers as the library writes them. Throws nlohmann::json::type_error for a string that is not
// UTF-8, which only code can put there; a file writer turns that into a failed write.
std::string ordered(const OrderedValue& value);
// The length in bytes of canonical(value), counted without building the text: the byte limits
// of messages that arrive many times a second are checked with it.
std::size_t canonicalSize(const Value& value);

// Strict conversions of one value. Each returns nullopt when the type is not exactly right.
// An integer is an integral, finite number that fits int64: 3 and 3.0 pass, 5.5 and 1e300 fail.
std::optional<std::int64_t> asInt(const Value& value);
// A number a page's script sent, as the integer it stands for: an integer exactly, a fraction
// truncated toward zero (12.9 gives 12, -12.9 gives -12). Script numbers are doubles, so NaN, the
// infinities and anything outside int64 (1e300, 2^63) give nullopt rather than an undefined
// conversion.
std::optional<std::int64_t> asTruncatedInt(const Value& value);
// A finite number (integer or float).
std::optional<double> asDouble(const Value& value);
// Only true and false; 0, 1 and "true" are not booleans.
std::optional<bool> asBool(const Value& value);
std::optional<std::string> asString(const Value& value);

// Thrown by ObjectReader on the first key that is missing or of the wrong type.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the members of one JSON object. `require*` throws DecodeError when the key is absent or
// has another type; `optional*` returns nullopt when the key is absent or null and throws when it
// holds another type. Error messages name the key, never the value.
class ObjectReader {
 public:
  // Throws DecodeError when `value` is not an object.
  explicit ObjectReader(const Value& value);

  [[nodiscard]] bool has(std::string_view key) const;
  // True when the key is absent or null.
  [[nodiscard]] bool isAbsentOrNull(std::string_view key) const;

  [[nodiscard]] std::int64_t requireInt(std::string_view key) const;
  [[nodiscard]] double requireDouble(std::string_view key) const;
  [[nodiscard]] bool requireBool(std::string_view key) const;
  [[nodiscard]] std::string requireString(std::string_view key) const;
  [[nodiscard]] const Value& requireArray(std::string_view key) const;
  [[nodiscard]] const Value& requireObject(std::string_view key) const;

  [[nodiscard]] std::optional<std::int64_t> optionalInt(std::string_view key) const;
  [[nodiscard]] std::optional<double> optionalDouble(std::string_view key) const;
  [[nodiscard]] std::optional<bool> optionalBool(std::string_view key) const;
  [[nodiscard]] std::optional<std::string> optionalString(std::string_view key) const;
  [[nodiscard]] const Value* optionalArray(std::string_view key) const;
  [[nodiscard]] const Value* optionalObject(std::string_view key) const;

  // Keys of the object that are not in `known`, in sorted order.
  [[nodiscard]] std::vector<std::string> unknownKeys(std::initializer_list<std::string_view> known) const;

  [[nodiscard]] const Value& object() const { return object_; }

 private:
  // Objects with this many members are searched through an index: decoders ask a reader message
  // for dozens of keys, and the object's own map spends a call on every key comparison.
  static constexpr std::size_t kIndexedMembers = 12;
  struct Member {
    std::string_view key;
    const Value* value;
  };

  [[nodiscard]] const Value* find(std::string_view key) const;

  const Value& object_;
  // The members in the map's key order, for an object of at least kIndexedMembers; empty otherwise.
  std::vector<Member> index_;
};

}  // namespace jix::platform::json
