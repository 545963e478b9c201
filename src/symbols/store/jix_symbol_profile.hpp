#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace jix::symbols {

// One symbol of a slot game: the id rules and icons name it by, its display title, the numbers
// the reader reports it under in a board's cells, and a text the reader scripts receive with it.
struct JixSlotSymbol {
  std::string id;
  std::string title;
  std::vector<std::int64_t> ids;
  std::string frame;

  friend bool operator==(const JixSlotSymbol&, const JixSlotSymbol&) = default;
};

// One slot game the watcher can follow: its board grid, the provider whose page hosts it, the
// version the reader must report, and its symbols in catalogue order.
struct JixSymbolProfile {
  // The grid is at most 10 by 10 and at most 60 cells; a profile has 1 to 24 symbols, each with
  // numeric ids 0 to 99.
  static constexpr std::int64_t kMaxSide = 10;
  static constexpr std::int64_t kMaxCells = 60;
  static constexpr std::size_t kMaxSymbols = 24;
  static constexpr std::int64_t kMaxRawID = 99;
  // The one game whose boards carry a play mode and whose icons come in a "thor" and a "seth" form.
  static constexpr std::string_view kGodsOfWar = "GodsofWarThorVSSeth";

  std::string game;
  std::string title;
  std::string version;
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  std::string provider;
  std::vector<JixSlotSymbol> symbols;

  [[nodiscard]] std::int64_t cellCount() const { return columns * rows; }
  [[nodiscard]] std::set<std::int64_t> rawIDs() const;
  [[nodiscard]] const JixSlotSymbol* symbol(std::string_view id) const;
  [[nodiscard]] bool supportsFreeTag() const { return provider == "ATG" || game == kGodsOfWar; }
  [[nodiscard]] bool isGodsOfWar() const { return game == kGodsOfWar; }
  // The grid, symbol and numeric-id checks of the catalogue. Symbol ids also name icon files, so
  // they are held to a plain file-name alphabet here, before any path is built from them.
  [[nodiscard]] bool valid() const;

  friend bool operator==(const JixSymbolProfile&, const JixSymbolProfile&) = default;
};

// The symbol id alphabet: letters, digits, "_" and "-", 1 to 80 of them.
[[nodiscard]] bool isSymbolID(std::string_view id);

}  // namespace jix::symbols
