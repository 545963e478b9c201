/*
 * Decodes the service's per-game manifest and decides whether one game's entry may be believed.
 * fromJson() requires the schema, scope, server time and each entry's game, version, total and
 * stale flag, and leaves revision and capture time optional. entryFor() then checks the decoded
 * manifest against the radar's format and the local clock and returns a copy of the single
 * matching entry.
 */
#include "radar/store/cloud_radar_manifest.hpp"

#include <cmath>

#include "radar/store/cloud_radar_page.hpp"

namespace jix::radar {

namespace json = platform::json;

CloudRadarManifest CloudRadarManifest::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  CloudRadarManifest manifest;
  manifest.schema = reader.requireInt("schema");
  manifest.scope = reader.requireString("scope");
  manifest.serverTime = reader.requireInt("serverTime");
  for (const auto& item : reader.requireArray("games")) {
    const json::ObjectReader entry(item);
    manifest.games.push_back(Entry{entry.requireString("game"), entry.requireString("version"),
                                   entry.requireInt("total"), entry.requireBool("stale"),
                                   entry.optionalString("revision"), entry.optionalInt("capturedAt")});
  }
  return manifest;
}

std::optional<CloudRadarManifest::Entry> CloudRadarManifest::entryFor(const std::string& game,
                                                                      const std::string& version,
                                                                      std::int64_t now) const {
  if (schema != 1 || scope != CloudRadarFormat::kScope) return std::nullopt;
  // A server time that differs from the local clock by the skew limit or more refuses the whole
  // manifest; a difference of exactly the limit is refused too.
  if (!(std::fabs(static_cast<double>(serverTime) - static_cast<double>(now)) <
        static_cast<double>(CloudRadarFormat::kClockSkewMs))) {
    return std::nullopt;
  }
  const Entry* found = nullptr;
  for (const auto& entry : games) {
    if (entry.game != game) continue;
    // A second entry for the same game makes the manifest ambiguous, so none is returned.
    if (found) return std::nullopt;
    found = &entry;
  }
  // The version must match the one asked for exactly, and a total above the format's bound refuses
  // the entry.
  if (!found || found->version != version || found->total > CloudRadarFormat::kMaxTotal) return std::nullopt;
  return *found;
}

}  // namespace jix::radar
