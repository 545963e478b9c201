#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/observable.hpp"
#include "radar/store/jix_room_switch_approval.hpp"
#include "radar/store/jix_room_switch_context.hpp"

namespace jix::radar {

// The state machine of one approved slot-machine switch: moving the game in the game window to
// the machine the user confirmed on the radar, through the game's own switch control. The browser
// session is its only writer; the dock, the game pane and the radar page read it.
//
// It does no input or output and keeps no timer: every operation that needs the time takes it as
// `now`, in milliseconds since 1970. A switch whose result cannot be established is never sent
// again: it ends uncertain and waits for a reading of the game or a reset. Operations that take an
// approval id act only while that approval is held; anything that does not fit the current phase
// changes nothing, so late answers, duplicate events and ticks of an ended switch are harmless.
class JixRoomSwitchStore {
 public:
  enum class Phase { idle, synchronizing, preparing, sent, verifying, completed, failed, uncertain };

  // An approval is accepted, and resumed, only this long after it was given.
  static constexpr std::int64_t kApprovalLifetimeMs = 14'999;
  // The whole switch, counted from acceptance, ends after this long without a result.
  static constexpr std::int64_t kSwitchLimitMs = 45'000;

  // The raw value a phase is stored and shown with ("idle", "synchronizing", …).
  [[nodiscard]] static std::string_view rawValue(Phase phase);

  // Emitted once after each operation that changed anything.
  platform::Signal<> changed;

  JixRoomSwitchStore() = default;
  JixRoomSwitchStore(const JixRoomSwitchStore&) = delete;
  JixRoomSwitchStore& operator=(const JixRoomSwitchStore&) = delete;

  [[nodiscard]] Phase phase() const { return phase_.get(); }
  [[nodiscard]] const std::optional<JixRoomSwitchApproval>& approval() const { return approval_.get(); }
  [[nodiscard]] const std::string& detail() const { return detail_.get(); }
  [[nodiscard]] const std::optional<std::string>& member() const { return member_; }
  [[nodiscard]] std::int64_t startedAt() const { return startedAt_; }
  [[nodiscard]] const std::optional<std::string>& synchronizationHint() const { return synchronizationHint_; }
  [[nodiscard]] const std::set<std::string>& consumed() const { return consumed_; }

  // Synchronizing, preparing, sent or verifying.
  [[nodiscard]] bool busy() const;
  // The game takes no input while a switch is under way.
  [[nodiscard]] bool blocksGameInput() const { return busy(); }
  // The short title of the phase, naming the approval's machine.
  [[nodiscard]] std::string headline() const;

  // Accepts a fresh, unused approval for the game the context shows; refuses it with a sentence
  // otherwise. Never while a switch is busy or uncertain.
  bool awaitFresh(const JixRoomSwitchApproval& approval, const std::optional<JixRoomSwitchContext>& context,
                  std::int64_t now);
  // Ends with `text` when the session refuses to start; the approval is dropped.
  void fail(std::string_view text);
  // One synchronizing poll: true when the game is ready on another machine and the command may
  // be sent (the switch is then preparing).
  bool resume(const JixRoomSwitchContext& context, std::int64_t now);
  void synchronizationStopped(std::string_view id);
  void synchronizationInvalidated(std::string_view id);
  void synchronizationTimedOut(std::string_view id);
  // The page's answer to the command; a missing or unknown state leaves the outcome uncertain.
  void returned(std::string_view id, const std::optional<std::string>& state, const std::optional<std::string>& reason);
  void transportFailed(std::string_view id);
  // A switch event the page posted; `reason` has no effect.
  void event(std::string_view id, std::string_view phase, const std::optional<std::string>& reason);
  // A fresh reading of the game: the proof that a sent or uncertain switch arrived.
  void observe(const JixRoomSwitchContext& context, std::int64_t now);
  // The once-a-second check of the switch's overall time limit.
  void tick(std::int64_t now);
  void reset();

 private:
  [[nodiscard]] bool holds(std::string_view id) const { return approval_.get() && approval_.get()->id == id; }
  [[nodiscard]] bool acceptable(const JixRoomSwitchApproval& approval,
                                const std::optional<JixRoomSwitchContext>& context, std::int64_t now) const;
  [[nodiscard]] bool sameGame(const JixRoomSwitchContext& context) const;
  void moveTo(Phase phase, std::string_view detail);

  platform::ChangeBatch changes_{changed};
  platform::Published<Phase> phase_{Phase::idle};
  platform::Published<std::optional<JixRoomSwitchApproval>> approval_;
  platform::Published<std::string> detail_;
  std::optional<std::string> member_;
  std::int64_t startedAt_ = 0;
  std::optional<std::string> synchronizationHint_;
  // Every approval accepted since the last reset, so that one approval starts at most one switch.
  std::set<std::string> consumed_;
};

}  // namespace jix::radar
