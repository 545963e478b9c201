/*
 * Symbol alert rules and boards. JixSymbolSettings holds count conditions on symbols, with its
 * JSON form and a check against a profile. JixSymbolBoard holds one board's cells, with its JSON
 * form and checks. JixSymbolRules::evaluate counts each condition's symbol on a board and decides
 * whether the rule matches. evaluate re-checks both rule and board against the profile, so it
 * gives no result for either when invalid.
 */
#include "symbols/store/jix_symbol_rules.hpp"

#include <set>

#include "platform/text.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix::symbols {

namespace {

namespace json = platform::json;

// These are the modes a rule may name; kModeAutomatic accepts boards of any mode.
bool isKnownMode(std::string_view mode) { return mode == kModeAutomatic || mode == kModeThor || mode == kModeSeth; }

}  // namespace

// These spellings are exactly the ones fromJson accepts, so toJson output reads back unchanged.
std::string_view rawValue(JixSymbolMatch match) { return match == JixSymbolMatch::all ? "all" : "any"; }
std::string_view rawValue(JixSymbolAmount amount) { return amount == JixSymbolAmount::atLeast ? "atLeast" : "exact"; }
// Display titles only; they never appear in JSON.
std::string_view title(JixSymbolMatch match) { return match == JixSymbolMatch::all ? "全部符合" : "任一符合"; }
std::string_view title(JixSymbolAmount amount) { return amount == JixSymbolAmount::atLeast ? "至少" : "剛好"; }

bool JixSymbolSettings::valid(const JixSymbolProfile& profile) const {
  // A rule has at most one condition per symbol, so its condition count is bounded by the
  // profile's symbol count.
  if (conditions.empty() || conditions.size() > profile.symbols.size()) return false;
  std::set<std::string_view> ids;
  for (const auto& condition : conditions) {
    if (!ids.insert(condition.id).second) return false;
  }
  for (const auto& condition : conditions) {
    if (profile.symbol(condition.id) == nullptr) return false;
    // Counts range from 1 to the board's cell count, so a 5 by 3 grid allows up to 15.
    if (condition.count < 1 || condition.count > profile.cellCount()) return false;
  }
  if (!isKnownMode(mode)) return false;
  // Only the Gods of War profile may ask for a particular mode.
  if (!profile.isGodsOfWar() && mode != kModeAutomatic) return false;
  // Free-game boards can be left out only where boards say whether they are free-game boards.
  return includeFree || profile.supportsFreeTag();
}

json::Value JixSymbolSettings::toJson() const {
  json::Value list = json::Value::array();
  for (const auto& condition : conditions) list.push_back({{"id", condition.id}, {"count", condition.count}});
  return {
      {"enabled", enabled}, {"conditions", std::move(list)}, {"match", rawValue(match)}, {"amount", rawValue(amount)},
      {"mode", mode},       {"includeFree", includeFree},    {"haptics", haptics}};
}

// Throws json::DecodeError on a missing field or an unknown match or amount. The result is not
// checked against any profile here.
JixSymbolSettings JixSymbolSettings::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixSymbolSettings rule;
  rule.enabled = reader.requireBool("enabled");
  for (const auto& entry : reader.requireArray("conditions")) {
    const json::ObjectReader condition(entry);
    rule.conditions.push_back({condition.requireString("id"), condition.requireInt("count")});
  }
  const auto match = reader.requireString("match");
  if (match == "all") {
    rule.match = JixSymbolMatch::all;
  } else if (match == "any") {
    rule.match = JixSymbolMatch::any;
  } else {
    throw json::DecodeError("match");
  }
  const auto amount = reader.requireString("amount");
  if (amount == "atLeast") {
    rule.amount = JixSymbolAmount::atLeast;
  } else if (amount == "exact") {
    rule.amount = JixSymbolAmount::exact;
  } else {
    throw json::DecodeError("amount");
  }
  rule.mode = reader.requireString("mode");
  rule.includeFree = reader.requireBool("includeFree");
  rule.haptics = reader.requireBool("haptics");
  return rule;
}

bool JixSymbolBoard::valid(const JixSymbolProfile& profile) const {
  namespace reader = platform::web::reader;
  static const platform::text::Pattern boardID(
      "[a-z0-9-]{1," + platform::text::formatInt(reader::slotSymbols::kMaxBoardIdCharacters) + "}");
  static const platform::text::Pattern roomNumber("[0-9]{1," +
                                                  platform::text::formatInt(reader::roomNumber::kMaxDigits) + "}");
  if (!boardID.matches(id)) return false;
  if (at < 1) return false;
  // The cell count must equal the grid size, so a 5 by 3 profile needs exactly 15 cells.
  if (static_cast<std::int64_t>(cells.size()) != profile.cellCount()) return false;
  const auto known = profile.rawIDs();
  for (const auto cell : cells) {
    if (!known.contains(cell)) return false;
  }
  if (room && !roomNumber.matches(*room)) return false;
  // Gods of War boards must name thor or seth; boards of every other game must carry no mode.
  if (profile.isGodsOfWar()) return mode == kModeThor || mode == kModeSeth;
  return !mode.has_value();
}

// A cell counts once if it holds any of the symbol's numbers, and the break keeps it from counting
// twice.
std::int64_t JixSymbolBoard::count(const JixSlotSymbol& symbol) const {
  std::int64_t total = 0;
  for (const auto cell : cells) {
    for (const auto raw : symbol.ids) {
      if (raw == cell) {
        ++total;
        break;
      }
    }
  }
  return total;
}

json::Value JixSymbolBoard::toJson() const {
  // Optional members are written only when present, matching fromJson's optional reads.
  json::Value value = {{"id", id}, {"at", at}, {"cells", cells}, {"isNew", isNew}};
  if (freeGame) value["freeGame"] = *freeGame;
  if (mode) value["mode"] = *mode;
  if (room) value["room"] = *room;
  return value;
}

JixSymbolBoard JixSymbolBoard::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixSymbolBoard board;
  board.id = reader.requireString("id");
  board.at = reader.requireInt("at");
  for (const auto& cell : reader.requireArray("cells")) {
    const auto number = json::asInt(cell);
    if (!number) throw json::DecodeError("cells");
    board.cells.push_back(*number);
  }
  board.isNew = reader.requireBool("isNew");
  board.freeGame = reader.optionalBool("freeGame");
  board.mode = reader.optionalString("mode");
  board.room = reader.optionalString("room");
  return board;
}

std::optional<JixSymbolMatchResult> JixSymbolRules::evaluate(const JixSymbolSettings& rule,
                                                             const JixSymbolProfile& profile,
                                                             const JixSymbolBoard& board) {
  if (!rule.valid(profile) || !board.valid(profile)) return std::nullopt;
  // A rule for a particular mode skips boards of the other mode.
  if (rule.mode != kModeAutomatic && board.mode != rule.mode) return std::nullopt;
  // A board with freeGame unset counts as possibly free. When free boards are excluded, only
  // boards marked false pass.
  if (!rule.includeFree && board.freeGame != false) return std::nullopt;
  JixSymbolMatchResult result;
  std::size_t satisfied = 0;
  for (const auto& condition : rule.conditions) {
    const JixSlotSymbol* symbol = profile.symbol(condition.id);
    // After the validity check above, every condition's symbol exists, so the zero branch is not
    // reached.
    const std::int64_t found = symbol ? board.count(*symbol) : 0;
    result.values[condition.id] = found;
    const bool holds = rule.amount == JixSymbolAmount::exact ? found == condition.count : found >= condition.count;
    if (holds) ++satisfied;
    if (!result.detail.empty()) result.detail += kSeparator;
    // The detail holds "title found/count" per condition, in rule order, joined by kSeparator.
    result.detail += (symbol ? symbol->title : condition.id) + " " + platform::text::formatInt(found) + "/" +
                     platform::text::formatInt(condition.count);
  }
  // With all, every condition must hold; with any, one suffices. Counts 3 and 0 against exact 3
  // and 1 satisfy one condition, so the rule matches under any but not under all.
  result.matched = rule.match == JixSymbolMatch::all ? satisfied == rule.conditions.size() : satisfied > 0;
  return result;
}

}  // namespace jix::symbols
