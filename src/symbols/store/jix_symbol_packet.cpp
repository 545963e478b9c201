/*
 * Turns a reader's JSON report into a JixSymbolPacket and checks what comes with it. decode reads
 * each field and treats a malformed quote as a present field without payload.
 * JixFeatureQuotePayload::valid checks the quoted prices against the packet's state.
 * matchesSymbolFrame checks that the sending frame's URL is an HTTPS game page of the profile's
 * provider that names the game exactly once in its query.
 */
#include "symbols/store/jix_symbol_packet.hpp"

namespace jix::symbols {

namespace {

namespace json = platform::json;

// Throws json::DecodeError on any missing or mistyped member. decode catches the throw and keeps
// only an empty quote field.
JixFeatureQuotePayload decodePayload(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixFeatureQuotePayload payload;
  payload.mode = reader.requireString("mode");
  for (const auto& entry : reader.requireArray("options")) {
    const json::ObjectReader option(entry);
    payload.options.push_back(
        {option.requireString("feature"), option.requireInt("displayedPriceCents"), option.requireBool("selected")});
  }
  payload.selectedFeature = reader.optionalString("selectedFeature");
  return payload;
}

// The values of the query items named `name`, in order; none for an item without a value.
std::vector<std::optional<std::string>> itemValues(const platform::Url& url, std::string_view name) {
  std::vector<std::optional<std::string>> values;
  if (!url.query) return values;
  // An item written without "=" has no value, which the form decoder would report as empty.
  std::size_t start = 0;
  const std::string& query = *url.query;
  // The "<=" lets the piece after the last "&" be read. When find returns npos, end becomes the
  // query's size, and start then moves past it, ending the loop.
  while (start <= query.size()) {
    const auto end = std::min(query.find('&', start), query.size());
    const auto piece = std::string_view(query).substr(start, end - start);
    if (!piece.empty()) {
      const auto decoded = platform::Url::decodeQuery(piece);
      // Only the first pair decoded from a piece counts, and it is matched by its decoded name.
      if (!decoded.empty() && decoded.front().name == name) {
        if (piece.find('=') == std::string_view::npos) {
          values.emplace_back(std::nullopt);
        } else {
          values.emplace_back(decoded.front().value);
        }
      }
    }
    start = end + 1;
  }
  return values;
}

// "gn=A&gn=A" has two values and fails, and a bare "gn" has no value and fails. Only one item with
// exactly the expected value passes.
bool hasSingleValue(const platform::Url& url, std::string_view name, std::string_view expected) {
  const auto values = itemValues(url, name);
  return values.size() == 1 && values.front() == expected;
}

}  // namespace

bool JixFeatureQuotePayload::valid(std::string_view state) const {
  // Prices are valid only for the two god modes; kModeAutomatic is refused.
  if (mode != kModeThor && mode != kModeSeth) return false;
  if (options.size() != 2) return false;
  // There must be exactly one free and one super option, in either order.
  const bool freeThenSuper = options[0].feature == "free" && options[1].feature == "super";
  const bool superThenFree = options[0].feature == "super" && options[1].feature == "free";
  if (!freeThenSuper && !superThenFree) return false;
  for (const auto& option : options) {
    if (option.displayedPriceCents < 1 || option.displayedPriceCents > kMaxPriceCents) return false;
  }
  // In "ready", exactly one option is selected and selectedFeature must name it. In
  // "awaitingSelection", none is selected and no feature is named. Any other state fails.
  const auto chosen = std::count_if(options.begin(), options.end(), [](const auto& o) { return o.selected; });
  if (state == "ready") {
    if (chosen != 1 || !selectedFeature) return false;
    // When exactly one option is selected and it is not the first, it is the second.
    const auto& picked = options[0].selected ? options[0] : options[1];
    return *selectedFeature == picked.feature;
  }
  if (state == "awaitingSelection") return chosen == 0 && !selectedFeature;
  return false;
}

std::optional<JixSymbolPacket> JixSymbolPacket::decode(const json::Value& body) {
  try {
    const json::ObjectReader reader(body);
    JixSymbolPacket packet;
    packet.channel = reader.requireString("channel");
    packet.protocolVersion = reader.requireInt("protocolVersion");
    packet.nonce = reader.requireString("nonce");
    packet.frameID = reader.requireString("frameID");
    packet.game = reader.requireString("game");
    packet.version = reader.requireString("version");
    packet.kind = reader.requireString("kind");
    packet.checkedAt = reader.requireInt("checkedAt");
    packet.state = reader.optionalString("state");
    // A board that is present but malformed throws from fromJson and refuses the packet. The
    // board's own rules are not checked here.
    if (const auto* board = reader.optionalObject("board")) packet.board = JixSymbolBoard::fromJson(*board);
    packet.symbol = reader.optionalString("symbol");
    packet.variant = reader.optionalString("variant");
    packet.png = reader.optionalString("png");
    packet.stage = reader.optionalString("stage");
    packet.readerRevision = reader.optionalString("readerRevision");
    if (const auto* hud = reader.optionalObject("debugHUD")) {
      std::map<std::string, std::string> values;
      for (const auto& [key, value] : hud->items()) {
        // A single non-string HUD value refuses the whole packet.
        if (!value.is_string()) throw json::DecodeError("debugHUD");
        values.emplace(key, value.get<std::string>());
      }
      packet.debugHUD = std::move(values);
    }
    // A null quote counts as absent. Any other value gives a quote field, which carries a payload
    // only when it decodes.
    if (!reader.isAbsentOrNull("quote")) {
      JixFeatureQuoteField field;
      try {
        field.value = decodePayload(body.at("quote"));
      } catch (const json::DecodeError&) {
        // A quote the reader could not shape is still a report: the store takes the prices down.
      }
      packet.quote = std::move(field);
    }
    return packet;
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

bool matchesSymbolFrame(const std::optional<platform::Url>& frameURL, std::string_view origin,
                        const JixSymbolProfile& profile, const JixSymbolFrameHosts& hosts) {
  if (!frameURL) return false;
  const platform::Url& url = *frameURL;
  // The URL must pass isPlainHttpsAt for this origin before its host, path and query are examined.
  if (!platform::isPlainHttpsAt(url, origin)) return false;
  // ATG frames need the configured origin, a path under /egames/ and a single gn item equal to the
  // game. Every other provider is checked against the RSG origin pattern, the SlotGame5 path and a
  // single dir item.
  if (profile.provider == "ATG") {
    if (origin != hosts.atgGameOrigin) return false;
    if (!url.path.starts_with("/egames/")) return false;
    return hasSingleValue(url, "gn", profile.game);
  }
  if (!hosts.rsgGameWebOrigin.matches(origin)) return false;
  if (url.path != "/Web/SlotGame5") return false;
  return hasSingleValue(url, "dir", profile.game);
}

}  // namespace jix::symbols
