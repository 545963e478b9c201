#include "baccarat/store/jix_baccarat_plan_money.hpp"

#include "platform/money.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

namespace {

// Eleven integer digits pass the pattern; the bound below then refuses those that reach 10^10,
// which keeps every result within kMaxCents.
constexpr std::int64_t kIntegerPartLimit = 10'000'000'000;

const platform::text::Pattern& amountPattern() {
  static const platform::text::Pattern pattern(R"([0-9]{1,11}(?:\.[0-9]{1,2})?)");
  return pattern;
}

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
  const std::string trimmed = platform::text::trim(text);
  if (!amountPattern().matches(trimmed)) {
    return std::nullopt;
  }
  // The text is now plain ASCII digits with an optional point and one or two decimals, so it is
  // read exactly as integers instead of through a binary floating-point value.
  const std::string_view digits(trimmed);
  const std::size_t point = digits.find('.');
  const std::optional<std::int64_t> whole = platform::text::parseInt(digits.substr(0, point));
  if (!whole || *whole < 0 || *whole >= kIntegerPartLimit) {
    return std::nullopt;
  }
  std::int64_t fraction = 0;
  if (point != std::string_view::npos) {
    const std::string_view decimals = digits.substr(point + 1);
    const std::optional<std::int64_t> parsed = platform::text::parseInt(decimals);
    if (!parsed) {
      return std::nullopt;
    }
    fraction = decimals.size() == 1 ? *parsed * 10 : *parsed;
  }
  return *whole * 100 + fraction;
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
