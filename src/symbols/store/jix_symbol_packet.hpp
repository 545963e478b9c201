#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "platform/money.hpp"
#include "platform/text.hpp"
#include "platform/url.hpp"
#include "symbols/store/jix_symbol_profile.hpp"
#include "symbols/store/jix_symbol_rules.hpp"

namespace jix::symbols {

// One purchasable feature as the game's panel shows it.
struct JixFeatureQuoteOption {
  std::string feature;  // "free" or "super"
  std::int64_t displayedPriceCents = 0;
  bool selected = false;

  friend bool operator==(const JixFeatureQuoteOption&, const JixFeatureQuoteOption&) = default;
};

// The prices of the purchase panel as the reader read them.
struct JixFeatureQuotePayload {
  // A price above this is not one the panel can show.
  static constexpr std::int64_t kMaxPriceCents = platform::money::kMaxCents;

  std::string mode;
  std::vector<JixFeatureQuoteOption> options;
  std::optional<std::string> selectedFeature;

  [[nodiscard]] bool valid(std::string_view state) const;

  friend bool operator==(const JixFeatureQuotePayload&, const JixFeatureQuotePayload&) = default;
};

// The `quote` member of a packet: present, with a payload when it could be read.
struct JixFeatureQuoteField {
  std::optional<JixFeatureQuotePayload> value;
};

// The prices the store shows, with the time of the packet that carried them.
struct JixVisibleFeatureQuote {
  std::string mode;
  std::vector<JixFeatureQuoteOption> options;
  std::optional<std::string> selectedFeature;
  std::int64_t at = 0;

  friend bool operator==(const JixVisibleFeatureQuote&, const JixVisibleFeatureQuote&) = default;
};

// One report of the symbol reader on channel "jix:slot-symbols".
struct JixSymbolPacket {
  std::string channel;
  std::int64_t protocolVersion = 0;
  std::string nonce;
  std::string frameID;
  std::string game;
  std::string version;
  std::string kind;
  std::int64_t checkedAt = 0;
  std::optional<std::string> state;
  std::optional<JixSymbolBoard> board;
  std::optional<std::string> symbol;
  std::optional<std::string> variant;
  std::optional<std::string> png;
  std::optional<std::string> stage;
  std::optional<std::string> readerRevision;
  std::optional<std::map<std::string, std::string>> debugHUD;
  std::optional<JixFeatureQuoteField> quote;

  // All or nothing, except that a `quote` member of the wrong shape gives a field without payload.
  [[nodiscard]] static std::optional<JixSymbolPacket> decode(const platform::json::Value& body);
};

// The game hosts the symbol reader may run on, from the site configuration.
struct JixSymbolFrameHosts {
  std::string atgGameOrigin;
  platform::text::Pattern rsgGameWebOrigin;
};

// Whether the frame that sent a packet is a game frame of the profile's provider showing that game.
[[nodiscard]] bool matchesSymbolFrame(const std::optional<platform::Url>& frameURL, std::string_view origin,
                                      const JixSymbolProfile& profile, const JixSymbolFrameHosts& hosts);

}  // namespace jix::symbols
