/*
 * Builds the price card model from the quote the game displays. Any mode other than "thor" gets
 * the Seth label, and there is at most one tile per feature, free before super.
 */
#include "symbols/pages/rsg_feature_quote_card.hpp"

#include "platform/money.hpp"

namespace jix::symbols {

std::string RsgFeatureQuoteCard::amount(std::int64_t cents) { return platform::money::text(cents); }

RsgFeatureQuoteCard RsgFeatureQuoteCard::make(const JixVisibleFeatureQuote& quote, bool compact) {
  RsgFeatureQuoteCard card;
  card.modeLabel = quote.mode == "thor" ? "雷神模式" : "賽特模式";
  card.titleSize = compact ? 16 : 18;
  card.priceSize = compact ? 19 : 23;
  for (const std::string_view feature : {"free", "super"}) {
    for (const auto& option : quote.options) {
      if (option.feature != feature) continue;
      card.tiles.push_back({feature == "free" ? "普通" : "超級", amount(option.displayedPriceCents), option.selected});
      break;
    }
  }
  return card;
}

}  // namespace jix::symbols
