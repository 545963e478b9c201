/*
 * Profile checks and lookups. isSymbolID holds symbol ids to a file-name alphabet, rawIDs gathers
 * every numeric id, symbol finds a symbol by its id, and valid combines the grid, symbol and
 * numeric-id limits.
 */
#include "symbols/store/jix_symbol_profile.hpp"

#include "platform/text.hpp"

namespace jix::symbols {

bool isSymbolID(std::string_view id) {
  static const platform::text::Pattern pattern("[A-Za-z0-9_-]{1,80}");
  return pattern.matches(id);
}

std::set<std::int64_t> JixSymbolProfile::rawIDs() const {
  std::set<std::int64_t> all;
  for (const auto& entry : symbols) all.insert(entry.ids.begin(), entry.ids.end());
  return all;
}

const JixSlotSymbol* JixSymbolProfile::symbol(std::string_view id) const {
  for (const auto& entry : symbols) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

bool JixSymbolProfile::valid() const {
  if (columns < 1 || columns > kMaxSide) return false;
  // A 10 by 10 grid passes both side checks but fails the 60-cell cap.
  if (rows < 1 || rows > kMaxSide || columns * rows > kMaxCells) return false;
  if (symbols.empty() || symbols.size() > kMaxSymbols) return false;
  std::set<std::string_view> names;
  for (const auto& entry : symbols) {
    if (!isSymbolID(entry.id) || !names.insert(entry.id).second) return false;
  }
  std::size_t numbers = 0;
  for (const auto& entry : symbols) {
    // Every symbol needs at least one numeric id, each from 0 to kMaxRawID.
    if (entry.ids.empty()) return false;
    for (const auto raw : entry.ids) {
      if (raw < 0 || raw > kMaxRawID) return false;
    }
    numbers += entry.ids.size();
  }
  // The totals are equal only when no numeric id appears twice. Symbols with ids {1,2} and {2,3}
  // give 4 numbers but 3 distinct ids, so that profile fails.
  return numbers == rawIDs().size();
}

}  // namespace jix::symbols
