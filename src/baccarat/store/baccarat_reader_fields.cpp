/*
 * Shape checks on reader fields, each a predicate over length and ASCII digits, letters or a
 * pattern, so the store can refuse a field before using it.
 */
#include "baccarat/store/baccarat_reader_fields.hpp"

#include <re2/re2.h>

#include <algorithm>

#include "baccarat/model/baccarat_status_table.hpp"

namespace jix::baccarat {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isRoadToken(std::string_view token) { return token == "banker" || token == "player" || token == "tie"; }

}  // namespace

bool BaccaratReaderFields::isKnownStage(std::int64_t code) {
  // The range check runs first, so a code too large for int is refused before the narrowing cast.
  return code >= 0 && code <= 1'000 && BaccaratStatusTable::isKnown(static_cast<int>(code));
}

bool BaccaratReaderFields::isTableID(std::int64_t id) { return id >= 1 && id <= kMostTableID; }

bool BaccaratReaderFields::isDigits(std::string_view text, std::size_t most) {
  return !text.empty() && text.size() <= most && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

bool BaccaratReaderFields::isFieldName(std::string_view text) {
  // The first character must be a letter: "a1_b" passes, while "1ab" and "_a" fail.
  if (text.empty() || text.size() > 40 || !isAsciiLetter(text.front())) {
    return false;
  }
  return std::all_of(text.begin() + 1, text.end(),
                     [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

bool BaccaratReaderFields::isLabel(std::string_view text) {
  // Built once, on the first call.
  static const re2::RE2 pattern(R"(^[A-Za-z0-9一-龥 ·_-]{1,40}$)");
  // RE2 matches UTF-8 by default, so the pattern's 40 counts characters while the 80-byte cap
  // bounds the encoded size.
  return text.size() <= kMaxLabelBytes && re2::RE2::FullMatch(re2::StringPiece(text.data(), text.size()), pattern);
}

bool BaccaratReaderFields::isRoad(const std::vector<std::string>& road) {
  // An empty road passes.
  return road.size() <= kMaxRoadTokens && std::all_of(road.begin(), road.end(), isRoadToken);
}

}  // namespace jix::baccarat
