/*
 * Checks and serializes one projection of a shoe. valid() checks the form of every field and that
 * the optional record agrees with the road; ingest refuses any projection that fails it. toJson
 * and fromJson map fields to keys, omitting absent optionals, and decoding performs no validation.
 */
#include "baccarat/model/t9_shoe_projection.hpp"

#include "baccarat/model/json_coding.hpp"

#include <algorithm>
#include <array>

#include "baccarat/model/t9_identifiers.hpp"

namespace jix::baccarat {

// A reason must match one of these seven strings exactly; any other text fails valid().
bool T9ShoeProjection::isReason(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kReasons{"external-replay", "replay-unavailable", "replay-mismatch",
                                                            "duplicate-round", "snapshot-invalid",   "cancelled-round",
                                                            "replay-timeout"};
  return std::find(kReasons.begin(), kReasons.end(), text) != kReasons.end();
}

// Only these three outcomes may appear in the road.
bool T9ShoeProjection::isRoadEntry(std::string_view text) {
  return text == "banker" || text == "player" || text == "tie";
}

bool T9ShoeProjection::valid() const {
  if (!T9Identifiers::isGeneration(generation)) {
    return false;
  }
  if (anchor && !T9Identifiers::isRoundID(*anchor)) {
    return false;
  }
  // The state must be one of three words; any other text is invalid.
  if (state != "reading" && state != "complete" && state != "blocked") {
    return false;
  }
  // The road is capped at kMostRoadEntries, and every entry must be an outcome.
  if (road.size() > static_cast<std::size_t>(T9ShoeRow::kMostRoadEntries) ||
      !std::all_of(road.begin(), road.end(), [](const std::string& entry) { return isRoadEntry(entry); })) {
    return false;
  }
  if (reason && !isReason(*reason)) {
    return false;
  }
  if (record) {
    // The record's index must fall inside the road, and its winner must equal that road entry.
    if (!record->valid() || record->index >= static_cast<std::int64_t>(road.size()) ||
        road[static_cast<std::size_t>(record->index)] != record->result.winner) {
      return false;
    }
  }
  // A blocked state requires a reason, while other states may carry one without being invalid.
  return state != "blocked" || reason.has_value();
}

json_coding::Ordered T9ShoeProjection::toJson() const {
  json_coding::Ordered out = json_coding::Ordered::object();
  out["generation"] = generation;
  if (anchor) out["anchor"] = *anchor;
  out["state"] = state;
  if (reason) out["reason"] = *reason;
  out["shuffleObserved"] = shuffleObserved;
  out["road"] = json_coding::array(road);
  if (record) out["record"] = record->toJson();
  if (lastRound) out["lastRound"] = *lastRound;
  return out;
}

// Decoding does not check anything; call valid() before use.
T9ShoeProjection T9ShoeProjection::fromJson(const json_coding::Value& value) {
  const json_coding::ObjectReader reader(value);
  T9ShoeProjection projection;
  projection.generation = reader.requireString("generation");
  projection.anchor = reader.optionalString("anchor");
  projection.state = reader.requireString("state");
  projection.reason = reader.optionalString("reason");
  projection.shuffleObserved = reader.requireBool("shuffleObserved");
  projection.road = json_coding::strings(reader.requireArray("road"));
  if (const auto* record = reader.optionalObject("record")) {
    projection.record = T9ShoeRow::fromJson(*record);
  }
  projection.lastRound = reader.optionalBool("lastRound");
  return projection;
}

}  // namespace jix::baccarat
