#include "platform/json_parser.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

// A reader of our own instead of the library's lexer: reader messages arrive many times a second
// and the library's lexer, which copies every byte it reads into an error buffer, was most of the
// cost of taking one. The values it builds are the library's, with the types the library gives
// them, so nothing downstream can tell the two apart.
namespace jix::platform::json::detail {
namespace {

// The bytes a string copies as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlainStringBytes = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x80; ++byte) {
    plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
  }
  return plain;
}();

constexpr std::size_t kFirstArrayCapacity = 16;

// Every value is read into a slot that is still null: the root, a new array item, a new member.
// A null owns nothing, so the value is built in its place; assigning it would build a temporary
// and destroy a null for each of the hundreds of values in a message. Returns true.
template <typename... Arguments>
bool place(Value& slot, Arguments&&... arguments) {
  assert(slot.is_null());
  std::construct_at(&slot, std::forward<Arguments>(arguments)...);
  return true;
}

class Reader {
 public:
  Reader(std::string_view text, std::size_t maxDepth, ParseError& error)
      : text_(text), maxDepth_(std::min(maxDepth, kMaxDepth)), error_(error) {}

  std::optional<Value> run() {
    Value root;
    skipSpace();
    if (!readValue(root, 0)) {
      return std::nullopt;
    }
    skipSpace();
    if (position_ != text_.size()) {
      fail(ParseError::Kind::syntax, "syntax error near byte ");
      return std::nullopt;
    }
    return root;
  }

  bool runElements(const std::function<bool(Value&)>& visit) {
    skipSpace();
    if (atEnd() || peek() != '[') {
      return fail(ParseError::Kind::syntax, "not an array near byte ");
    }
    if (!open(0)) {
      return false;
    }
    bool closed = !atEnd() && peek() == ']';
    if (closed) {
      ++position_;
    }
    while (!closed) {
      Value item;
      if (!readValue(item, 1)) {
        return false;
      }
      const bool wanted = visit(item);
      release(item);
      if (!wanted || !readSeparator(']', closed)) {
        return false;
      }
    }
    skipSpace();
    if (position_ != text_.size()) {
      return syntaxError();
    }
    return true;
  }

 private:
  bool fail(ParseError::Kind kind, std::string_view reason) {
    error_ = ParseError{std::string(reason) + std::to_string(position_ + 1), kind};
    return false;
  }

  bool syntaxError() { return fail(ParseError::Kind::syntax, "syntax error near byte "); }
  bool utf8Error() { return fail(ParseError::Kind::invalidUtf8, "invalid UTF-8 in string near byte "); }

  [[nodiscard]] bool atEnd() const { return position_ >= text_.size(); }
  [[nodiscard]] unsigned char peek() const { return static_cast<unsigned char>(text_[position_]); }

  void skipSpace() {
    while (!atEnd()) {
      const unsigned char byte = peek();
      if (byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r') {
        return;
      }
      ++position_;
    }
  }

  bool readValue(Value& out, std::size_t depth) {
    if (atEnd()) {
      return syntaxError();
    }
    switch (peek()) {
      case '{': return readObject(out, depth);
      case '[': return readArray(out, depth);
      case '"': place(out, Value::value_t::string); return readString(out.get_ref<Value::string_t&>());
      case 't': return readWord("true") && place(out, true);
      case 'f': return readWord("false") && place(out, false);
      case 'n': return readWord("null");  // `out` is null already
      default: return readNumber(out);
    }
  }

  bool readWord(std::string_view word) {
    if (text_.substr(position_, word.size()) != word) {
      return syntaxError();
    }
    position_ += word.size();
    return true;
  }

  bool open(std::size_t depth) {
    if (depth >= maxDepth_) {
      return fail(ParseError::Kind::tooDeep, "nesting deeper than " + std::to_string(maxDepth_) + " at byte ");
    }
    ++position_;
    skipSpace();
    return true;
  }

  bool readArray(Value& out, std::size_t depth) {
    if (!open(depth)) {
      return false;
    }
    place(out, Value::value_t::array);
    auto& items = out.get_ref<Value::array_t&>();
    if (!atEnd() && peek() == ']') {
      ++position_;
      return true;
    }
    // Readers post roads and lists of dozens of items; growing from one by doubling would move
    // every item several times.
    items.reserve(kFirstArrayCapacity);
    while (true) {
      items.emplace_back();
      bool closed = false;
      if (!readValue(items.back(), depth + 1) || !readSeparator(']', closed)) {
        return false;
      }
      if (closed) {
        return true;
      }
    }
  }

  bool readObject(Value& out, std::size_t depth) {
    if (!open(depth)) {
      return false;
    }
    place(out, Value::value_t::object);
    auto& members = out.get_ref<Value::object_t&>();
    if (!atEnd() && peek() == '}') {
      ++position_;
      return true;
    }
    while (true) {
      if (atEnd() || peek() != '"') {
        return syntaxError();
      }
      std::string key;
      if (!readString(key)) {
        return false;
      }
      skipSpace();
      if (atEnd() || peek() != ':') {
        return syntaxError();
      }
      ++position_;
      skipSpace();
      // The same name twice would let two readers of one text see different values: one keeps
      // the first, another the last.
      const auto [slot, inserted] = members.try_emplace(std::move(key));
      if (!inserted) {
        return fail(ParseError::Kind::duplicateKey,
                    "duplicate key in object at depth " + std::to_string(depth + 1) + " near byte ");
      }
      bool closed = false;
      if (!readValue(slot->second, depth + 1) || !readSeparator('}', closed)) {
        return false;
      }
      if (closed) {
        return true;
      }
    }
  }

  // What follows an item of a container: its closing byte (`closed`), or a comma before the next
  // item; anything else is a syntax error.
  bool readSeparator(unsigned char close, bool& closed) {
    skipSpace();
    if (atEnd() || (peek() != close && peek() != ',')) {
      return syntaxError();
    }
    closed = peek() == close;
    ++position_;
    if (!closed) {
      skipSpace();
    }
    return true;
  }

  // Four hexadecimal digits after "\u"; -1 when they are not.
  int readHex4() {
    if (text_.size() - position_ < 4) {
      position_ = text_.size();
      return -1;
    }
    int value = 0;
    for (int index = 0; index < 4; ++index) {
      const unsigned char digit = peek();
      ++position_;
      value <<= 4;
      if (digit >= '0' && digit <= '9') {
        value |= digit - '0';
      } else if (digit >= 'a' && digit <= 'f') {
        value |= digit - 'a' + 10;
      } else if (digit >= 'A' && digit <= 'F') {
        value |= digit - 'A' + 10;
      } else {
        return -1;
      }
    }
    return value;
  }

  static void appendCodePoint(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  bool readEscape(std::string& out) {
    ++position_;  // the backslash
    if (atEnd()) {
      return syntaxError();
    }
    const unsigned char kind = peek();
    ++position_;
    switch (kind) {
      case '"': out.push_back('"'); return true;
      case '\\': out.push_back('\\'); return true;
      case '/': out.push_back('/'); return true;
      case 'b': out.push_back('\b'); return true;
      case 'f': out.push_back('\f'); return true;
      case 'n': out.push_back('\n'); return true;
      case 'r': out.push_back('\r'); return true;
      case 't': out.push_back('\t'); return true;
      case 'u': break;
      default: --position_; return syntaxError();
    }
    const int first = readHex4();
    if (first < 0) {
      return syntaxError();
    }
    if (first >= 0xDC00 && first <= 0xDFFF) {
      return utf8Error();  // a low surrogate with no high one before it
    }
    if (first < 0xD800 || first > 0xDBFF) {
      appendCodePoint(out, static_cast<std::uint32_t>(first));
      return true;
    }
    // A high surrogate must be followed at once by an escaped low one.
    if (text_.substr(position_, 2) != "\\u") {
      return utf8Error();
    }
    position_ += 2;
    const int second = readHex4();
    if (second < 0) {
      return syntaxError();
    }
    if (second < 0xDC00 || second > 0xDFFF) {
      return utf8Error();
    }
    const auto high = static_cast<std::uint32_t>(first - 0xD800);
    const auto low = static_cast<std::uint32_t>(second - 0xDC00);
    appendCodePoint(out, 0x10000 + (high << 10) + low);
    return true;
  }

  // One UTF-8 sequence of two to four bytes, well-formed (no overlong form, no surrogate, nothing
  // above U+10FFFF), copied as it is.
  bool readMultiByte(std::string& out) {
    const unsigned char lead = peek();
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::size_t continuation = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuation = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuation = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return utf8Error();
    }
    const std::size_t start = position_;
    ++position_;
    for (std::size_t index = 0; index < continuation; ++index) {
      if (atEnd()) {
        return utf8Error();
      }
      const unsigned char byte = peek();
      if (byte < low || byte > high) {
        return utf8Error();
      }
      low = 0x80;
      high = 0xBF;
      ++position_;
    }
    out.append(text_.substr(start, position_ - start));
    return true;
  }

  bool readString(std::string& out) {
    ++position_;  // the opening quote
    // Most strings, keys above all, are plain ASCII with nothing escaped: found to their closing
    // quote with the position in a register, and copied once.
    const char* bytes = text_.data();
    const std::size_t size = text_.size();
    std::size_t end = position_;
    while (end < size && kPlainStringBytes[static_cast<unsigned char>(bytes[end])]) {
      ++end;
    }
    if (end < size && bytes[end] == '"') {
      out.assign(bytes + position_, end - position_);
      position_ = end + 1;
      return true;
    }
    while (true) {
      // The common case, a run of plain ASCII, is copied in one piece.
      const std::size_t runStart = position_;
      while (!atEnd() && kPlainStringBytes[peek()]) {
        ++position_;
      }
      out.append(text_.substr(runStart, position_ - runStart));
      if (atEnd()) {
        return syntaxError();  // no closing quote
      }
      const unsigned char byte = peek();
      if (byte == '"') {
        ++position_;
        return true;
      }
      if (byte == '\\') {
        if (!readEscape(out)) {
          return false;
        }
      } else if (byte < 0x20) {
        return syntaxError();  // a control character must be escaped
      } else if (!readMultiByte(out)) {
        return false;
      }
    }
  }

  static bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

  void skipDigits() {
    while (!atEnd() && isDigit(peek())) {
      ++position_;
    }
  }

  bool readNumber(Value& out) {
    const std::size_t start = position_;
    bool negative = false;
    bool integral = true;
    if (peek() == '-') {
      negative = true;
      ++position_;
    }
    if (atEnd() || !isDigit(peek())) {
      return syntaxError();
    }
    if (peek() == '0') {
      ++position_;  // no digit may follow a leading zero; the caller refuses the next one
    } else {
      skipDigits();
    }
    if (!atEnd() && peek() == '.') {
      integral = false;
      ++position_;
      if (atEnd() || !isDigit(peek())) {
        return syntaxError();
      }
      skipDigits();
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
      integral = false;
      ++position_;
      if (!atEnd() && (peek() == '+' || peek() == '-')) {
        ++position_;
      }
      if (atEnd() || !isDigit(peek())) {
        return syntaxError();
      }
      skipDigits();
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + position_;
    if (integral) {
      // Like the library: an integer that fits its type stays one, a larger one becomes a double.
      if (negative) {
        std::int64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc{}) {
          return place(out, value);
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc{}) {
          return place(out, value);
        }
      }
    }
    double value = 0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
      if (isOverflow(std::string_view(first, static_cast<std::size_t>(last - first)))) {
        return fail(ParseError::Kind::numberOutOfRange, "number out of range near byte ");
      }
      value = negative ? -0.0 : 0.0;  // below the smallest double: zero, as strtod gives
    } else if (result.ec != std::errc{}) {
      return syntaxError();
    }
    return place(out, value);
  }

  // Whether a number text out of the range of double is too large rather than too small: its
  // decimal order of magnitude, from the first non-zero digit and the exponent, is not negative.
  static bool isOverflow(std::string_view number) {
    std::size_t index = number.front() == '-' ? 1 : 0;
    std::int64_t order = -1;  // of the first non-zero digit, relative to the decimal point
    bool seenNonZero = false;
    std::int64_t integerDigits = 0;
    for (; index < number.size() && isDigit(static_cast<unsigned char>(number[index])); ++index) {
      ++integerDigits;
      if (!seenNonZero && number[index] != '0') {
        seenNonZero = true;
        order = integerDigits;
      }
    }
    if (seenNonZero) {
      order = integerDigits - order;
    }
    if (index < number.size() && number[index] == '.') {
      ++index;
      std::int64_t place = 0;
      for (; index < number.size() && isDigit(static_cast<unsigned char>(number[index])); ++index) {
        ++place;
        if (!seenNonZero && number[index] != '0') {
          seenNonZero = true;
          order = -place;
        }
      }
    }
    std::int64_t exponent = 0;
    if (index < number.size() && (number[index] == 'e' || number[index] == 'E')) {
      ++index;
      const bool negativeExponent = number[index] == '-';
      if (number[index] == '+' || number[index] == '-') {
        ++index;
      }
      for (; index < number.size(); ++index) {
        exponent = std::min<std::int64_t>(exponent * 10 + (number[index] - '0'), 1'000'000'000);
      }
      if (negativeExponent) {
        exponent = -exponent;
      }
    }
    return seenNonZero && order + exponent >= 0;
  }

  std::string_view text_;
  std::size_t maxDepth_;
  ParseError& error_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<Value> parseText(std::string_view text, std::size_t maxDepth, ParseError& error) {
  return Reader(text, maxDepth, error).run();
}

bool forEachElementOf(std::string_view text, std::size_t maxDepth, const std::function<bool(Value&)>& visit,
                      ParseError& error) {
  return Reader(text, maxDepth, error).runElements(visit);
}

}  // namespace jix::platform::json::detail
