#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "symbols/store/jix_symbol_profile.hpp"
#include "symbols/store/jix_symbol_rules.hpp"

namespace jix::symbols::test {

// A 5 × 3 ATG game: "eye" reported as 4 or 5, "coin" as 1, "bell" as 2, "lamp" as 3.
inline JixSymbolProfile atgProfile(const std::string& game = "seth") {
  return {game,
          "賽特",
          "v1",
          5,
          3,
          "ATG",
          {{"eye", "眼睛", {4, 5}, ""}, {"coin", "金幣", {1}, ""}, {"bell", "鈴", {2}, ""}, {"lamp", "燈", {3}, ""}}};
}

// The same grid as an RSG game, and as the one game with two play modes.
inline JixSymbolProfile rsgProfile(const std::string& game = "thor") {
  auto profile = atgProfile(game);
  profile.provider = "RSG";
  return profile;
}
inline JixSymbolProfile godsOfWarProfile() { return rsgProfile(std::string(JixSymbolProfile::kGodsOfWar)); }

// A board of the 15 cells whose first cells are `first` and the rest "lamp" (3).
inline JixSymbolBoard board(std::vector<std::int64_t> first, const std::string& id = "spin-1", std::int64_t at = 1000) {
  std::vector<std::int64_t> cells(15, 3);
  for (std::size_t i = 0; i < first.size(); ++i) cells[i] = first[i];
  return {id, at, cells, true, std::nullopt, std::nullopt, std::nullopt};
}

inline JixSymbolSettings rule(std::vector<JixSymbolCondition> conditions, bool enabled = true) {
  JixSymbolSettings settings;
  settings.enabled = enabled;
  settings.conditions = std::move(conditions);
  return settings;
}

}  // namespace jix::symbols::test
