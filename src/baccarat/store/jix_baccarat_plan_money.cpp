#include "baccarat/store/jix_baccarat_plan_money.hpp"

#include "platform/money.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace {

// Eleven integer digits are read; the bound then refuses amounts from 10^10 units on, which
// keeps every result within kMaxCents.
constexpr int kMaxIntegerDigits = 11;

// A decimal integer with at most one leading sign, '+' included, as users type multipliers.
std::optional<std::int64_t> parseSignedInteger(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') {
    piece.remove_prefix(1);
    if (!piece.empty() && piece.front() == '-') {
      return std::nullopt;
    }
  }
  return platform::text::parseInt(piece);
}

}  // namespace

std::optional<std::int64_t> JixBaccaratPlanMoney::parse(std::string_view text) {
  const std::optional<std::int64_t> cents = platform::money::parseCents(platform::text::trim(text), kMaxIntegerDigits);
  if (!cents || *cents > kMaxCents) return std::nullopt;
  return cents;
}

std::string JixBaccaratPlanMoney::text(std::int64_t cents) { return platform::money::text(cents); }

std::optional<std::vector<std::int64_t>> JixBaccaratPlanMoney::ladder(std::string_view text) {
  // A full-width comma, as Chinese input methods type it, separates like an ASCII comma.
  constexpr std::string_view kFullWidthComma = "\uFF0C";
  std::string normalized;
  normalized.reserve(text.size());
  for (std::size_t index = 0; index < text.size();) {
    if (text.substr(index, kFullWidthComma.size()) == kFullWidthComma) {
      normalized += ',';
      index += kFullWidthComma.size();
    } else {
      normalized += text[index];
      ++index;
    }
  }

  std::vector<std::string_view> pieces;
  const std::string_view all(normalized);
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = all.find(',', start);
    pieces.push_back(all.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
    if (pieces.size() > kMaxLadderStages) {
      return std::nullopt;
    }
  }
  if (pieces.empty() || pieces.size() > kMaxLadderStages) {
    return std::nullopt;
  }

  std::vector<std::int64_t> multipliers;
  multipliers.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    const std::optional<std::int64_t> value = parseSignedInteger(platform::text::trim(piece));
    if (!value || *value < 1 || *value > kMaxLadderMultiplier) {
      return std::nullopt;
    }
    if (!multipliers.empty() && multipliers.back() >= *value) {
      return std::nullopt;
    }
    multipliers.push_back(*value);
  }
  return multipliers;
}

}  // namespace jix::baccarat
