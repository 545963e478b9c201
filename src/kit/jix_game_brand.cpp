/*
 * Holds a fixed table of six brand rows. find scans the rows in order for an exact id match, and
 * all exposes the whole table as a span over the static array.
 */
#include "kit/jix_game_brand.hpp"

#include <array>

namespace jix {
namespace {

constexpr std::array<JixGameBrand, 6> kBrands{{
    {"egyptian-mythology", "JixSeth1", "戰神賽特", "賽特 I", "ATG", JixColourKey::gold},
    {"golden-seth", "JixSeth2", "戰神賽特 2", "賽特 II", "ATG", JixColourKey::violet},
    {"PowerOfThor", "JixThor1", "雷神之錘", "雷神 I", "RSG", JixColourKey::blue},
    {"PowerOfThor2", "JixThor2", "雷神之錘 II", "雷神 II", "RSG", JixColourKey::blue},
    {"GodsofWarThorVSSeth", "JixGodsWar", "諸神之戰", "諸神之戰", "RSG", JixColourKey::gold},
    {"T9-Baccarat", "JixT9", "T9 百家樂", "百家樂", "T9 真人", JixColourKey::accent},
}};

}  // namespace

// An absent id returns nothing without scanning; otherwise the first row whose id equals the
// string is returned by copy.
std::optional<JixGameBrand> JixGameBrand::find(std::optional<std::string_view> game) {
  if (!game) return std::nullopt;
  for (const JixGameBrand& brand : kBrands) {
    if (brand.game == *game) return brand;
  }
  return std::nullopt;
}

std::span<const JixGameBrand> JixGameBrand::all() { return kBrands; }

}  // namespace jix
