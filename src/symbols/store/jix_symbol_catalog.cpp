/*
 * Decodes the shipped catalogue of slot profiles from JSON. profiles caches the result for the
 * standard resources, and load reads the file under a byte cap. decode turns the bytes into
 * profiles, or into an empty list on any decode error, too many profiles, an invalid profile or a
 * repeated game.
 */
#include "symbols/store/jix_symbol_catalog.hpp"

#include <set>

#include "platform/json.hpp"

namespace jix::symbols {

namespace {

namespace json = platform::json;

// Throws json::DecodeError on a missing field or a non-integer id. decodeProfile and decode rely
// on that throw to refuse the whole catalogue.
JixSlotSymbol decodeSymbol(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixSlotSymbol symbol;
  symbol.id = reader.requireString("id");
  symbol.title = reader.requireString("title");
  for (const auto& raw : reader.requireArray("ids")) {
    const auto number = json::asInt(raw);
    if (!number) throw json::DecodeError("ids");
    symbol.ids.push_back(*number);
  }
  symbol.frame = reader.requireString("frame");
  return symbol;
}

JixSymbolProfile decodeProfile(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixSymbolProfile profile;
  profile.game = reader.requireString("game");
  profile.title = reader.requireString("title");
  profile.version = reader.requireString("version");
  profile.columns = reader.requireInt("columns");
  profile.rows = reader.requireInt("rows");
  profile.provider = reader.requireString("provider");
  for (const auto& symbol : reader.requireArray("symbols")) profile.symbols.push_back(decodeSymbol(symbol));
  return profile;
}

}  // namespace

const std::vector<JixSymbolProfile>& JixSymbolCatalog::profiles() {
  // A function-local static is initialised once, safely when first touched from several threads.
  static const std::vector<JixSymbolProfile> shipped = load(platform::Resources::standard());
  return shipped;
}

std::vector<JixSymbolProfile> JixSymbolCatalog::load(const platform::Resources& resources) {
  const auto bytes = resources.read(kPath, kMaxBytes);
  if (!bytes) return {};
  return decode(*bytes);
}

std::vector<JixSymbolProfile> JixSymbolCatalog::decode(std::string_view bytes) {
  const auto document = json::parse(bytes, kMaxBytes);
  // A top level that is not a JSON array gives no profiles.
  if (!document || !document->is_array()) return {};
  std::vector<JixSymbolProfile> decoded;
  try {
    for (const auto& entry : *document) decoded.push_back(decodeProfile(entry));
  } catch (const json::DecodeError&) {
    return {};
  }
  // The count is checked after decoding, so a file of nine well-formed profiles is refused as a
  // whole.
  if (decoded.size() > kMaxProfiles) return {};
  std::set<std::string> games;
  for (const auto& profile : decoded) {
    if (!profile.valid()) return {};
    games.insert(profile.game);
  }
  // The set drops repeated games. Three profiles with two sharing a game leave two entries, and
  // the mismatch refuses the catalogue.
  if (games.size() != decoded.size()) return {};
  return decoded;
}

}  // namespace jix::symbols
