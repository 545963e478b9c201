/*
 * Hand-written character-class checks for round identifiers, shoe generations and card codes. Each
 * check rejects by length first and then scans the characters.
 */
#include "baccarat/model/t9_identifiers.hpp"

namespace jix::baccarat {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool T9Identifiers::isRoundID(std::string_view text) {
  // Length is checked before front(), so an empty text is never read; at most 18 digits keeps any
  // accepted value below the signed 64-bit limit.
  if (text.empty() || text.size() > 18 || text.front() == '0') {
    return false;
  }
  for (const char c : text) {
    if (!isDigit(c)) {
      return false;
    }
  }
  return true;
}

bool T9Identifiers::isGeneration(std::string_view text) {
  if (text.size() < 5 || text.size() > 48) {
    return false;
  }
  for (const char c : text) {
    // Only lowercase ASCII letters count, so an uppercase letter or an underscore rejects the
    // text.
    if (!(isDigit(c) || (c >= 'a' && c <= 'z') || c == '-')) {
      return false;
    }
  }
  return true;
}

std::optional<int> T9Identifiers::cardRank(std::string_view code) {
  if (code.size() < 2 || code.size() > 3) {
    return std::nullopt;
  }
  const char suit = code[0];
  if (suit != 'C' && suit != 'D' && suit != 'H' && suit != 'S') {
    return std::nullopt;
  }
  if (code.size() == 2) {
    // A two-character code has rank 1 to 9, so "S0" is refused.
    if (code[1] >= '1' && code[1] <= '9') {
      return code[1] - '0';
    }
    return std::nullopt;
  }
  // A three-character code must be 10 to 13; for example, "H13" gives 10 + 3 = 13, while "H14" and
  // "H09" are refused.
  if (code[1] == '1' && code[2] >= '0' && code[2] <= '3') {
    return 10 + (code[2] - '0');
  }
  return std::nullopt;
}

}  // namespace jix::baccarat
