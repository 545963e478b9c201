/*
 * Checks the gate that lets a reader message through. The reader must be connected and the message
 * must be of kind table. It must be about the active table, which the store must also show, and it
 * must come from the pinned source frame.
 */
#include "baccarat/store/jix_t9_stage_readback.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

// The defaults describe a message that passes; each row changes one or two fields, and allows
// forwards all nine values to the gate in this order.
struct Input {
  bool connected = true;
  std::optional<std::string> kind = "table";
  std::optional<std::int64_t> eventTable = 12;
  std::optional<std::int64_t> active = 12;
  std::optional<std::int64_t> storeActive = 12;
  std::optional<std::string> sourceFrame = "frame-1";
  std::optional<std::string> eventFrame = "frame-1";
  std::string expectedFrame = "frame-1";
  bool allowOwnedRebind = false;

  [[nodiscard]] bool allows() const {
    return JixT9StageReadback::allows(connected, kind, eventTable, active, storeActive, sourceFrame, eventFrame,
                                      expectedFrame, allowOwnedRebind);
  }
};

TEST(JixT9StageReadback, AllowsOnlyAConnectedTableMessageOfThePinnedSource) {
  struct Row {
    const char* name;
    void (*change)(Input&);
    bool expected;
  };
  // The last three rows show what allowOwnedRebind does. It only lets the pinned source differ
  // from expectedFrame; the event must still come from the pinned source, so an event from frame-2
  // against a pinned frame-1 fails even with permission.
  const Row rows[] = {
      {"matching table message", [](Input&) {}, true},
      {"disconnected", [](Input& i) { i.connected = false; }, false},
      {"heartbeat", [](Input& i) { i.kind = "heartbeat"; }, false},
      {"no kind", [](Input& i) { i.kind.reset(); }, false},
      {"event about another table", [](Input& i) { i.eventTable = 13; }, false},
      {"store shows another table", [](Input& i) { i.storeActive = 13; }, false},
      {"no active table", [](Input& i) { i.active.reset(); }, false},
      {"no pinned source", [](Input& i) { i.sourceFrame.reset(); }, false},
      {"not from the pinned source", [](Input& i) { i.eventFrame = "frame-9"; }, false},
      {"rebound frame without permission", [](Input& i) { i.sourceFrame = i.eventFrame = "frame-2"; }, false},
      {"rebound frame with permission",
       [](Input& i) {
         i.sourceFrame = i.eventFrame = "frame-2";
         i.allowOwnedRebind = true;
       },
       true},
      {"permission does not excuse another source",
       [](Input& i) {
         i.eventFrame = "frame-2";
         i.allowOwnedRebind = true;
       },
       false},
  };
  for (const auto& row : rows) {
    Input input;
    row.change(input);
    EXPECT_EQ(input.allows(), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace jix::baccarat
