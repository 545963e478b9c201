#pragma once

#include <cstdint>
#include <string>

#include "radar/store/jix_room_switch_store.hpp"

namespace jix::test {

// Approvals, game readings and switches in a chosen phase, for tests of whatever reads or drives
// the room switch store.
struct RoomSwitches {
  static constexpr const char* kGame = "golden-seth";
  static constexpr const char* kVersion = "v1.1.5_8";

  // An approval of machine `number` of "golden-seth", given at `approvedAt`.
  static radar::JixRoomSwitchApproval approval(std::int64_t approvedAt, std::string number = "42",
                                               std::string id = std::string(32, 'a')) {
    return {std::move(id), kGame, kVersion, std::move(number), std::string(64, 'b'), approvedAt};
  }

  // A ready reading of an idle "golden-seth" on machine `number`, taken at `checkedAt`.
  static radar::JixRoomSwitchContext readyContext(std::string member, std::int64_t checkedAt,
                                                  std::string number = "77") {
    return {std::move(member), kGame, kVersion, std::move(number), "ready", checkedAt, false, false, "idle", false};
  }

  // Drives `store`, idle or ended, through an approval of machine 42 given at `now` to `phase`:
  // synchronizing, preparing, sent, verifying, uncertain (after a send) or failed (refused by the
  // page). Answers whether it got there.
  static bool driveTo(radar::JixRoomSwitchStore& store, radar::JixRoomSwitchStore::Phase phase, std::int64_t now,
                      const std::string& member = "member") {
    using Phase = radar::JixRoomSwitchStore::Phase;
    const auto given = approval(now, "42", std::string(31, 'a') + std::to_string(store.consumed().size() % 10));
    if (!store.awaitFresh(given, readyContext(member, now), now)) return false;
    if (phase == Phase::synchronizing) return true;
    if (!store.resume(readyContext(member, now), now)) return false;
    if (phase == Phase::preparing) return true;
    store.event(given.id, "sent", std::nullopt);
    if (phase == Phase::verifying) store.event(given.id, "ack", std::nullopt);
    if (phase == Phase::uncertain) store.transportFailed(given.id);
    if (phase == Phase::failed) store.event(given.id, "rejected", std::nullopt);
    return store.phase() == phase;
  }
};

}  // namespace jix::test
