#include "baccarat/model/t9_shoe_projection.hpp"

#include <array>
#include <algorithm>

#include "baccarat/model/t9_identifiers.hpp"

namespace jix::baccarat {

bool T9ShoeProjection::isReason(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kReasons{
      "external-replay", "replay-unavailable", "replay-mismatch", "duplicate-round",
      "snapshot-invalid", "cancelled-round",   "replay-timeout"};
  return std::find(kReasons.begin(), kReasons.end(), text) != kReasons.end();
}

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
  if (state != "reading" && state != "complete" && state != "blocked") {
    return false;
  }
  if (road.size() > static_cast<std::size_t>(T9ShoeRow::kMostRoadEntries) ||
      !std::all_of(road.begin(), road.end(), [](const std::string& entry) { return isRoadEntry(entry); })) {
    return false;
  }
  if (reason && !isReason(*reason)) {
    return false;
  }
  if (record) {
    if (!record->valid() || record->index >= static_cast<std::int64_t>(road.size()) ||
        road[static_cast<std::size_t>(record->index)] != record->result.winner) {
      return false;
    }
  }
  return state != "blocked" || reason.has_value();
}

}  // namespace jix::baccarat
