#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/jix_theme.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"

namespace jix {

// A live-data dot whose ring flashes when the event it watches changes.
struct JixDataPulse {
  // The ring around the dot: its opacity, and its scale about the dot's centre.
  struct Ring {
    double opacity = 0;
    double scale = 1;
    friend bool operator==(const Ring&, const Ring&) = default;
  };

  static constexpr double kDotDiameter = 8;
  static constexpr double kRingLineWidth = 1.5;
  static constexpr double kRingFlashScale = 2.6;
  static constexpr std::int64_t kRingAnimationMs = 350;

  bool active = false;
  std::optional<std::string> event{};  // what changes when new data arrives; its content is not shown
  JixColourKey tint = JixColourKey::accent;
  std::string label = "資料更新";
  std::string inactiveLabel = "等待資料";

  [[nodiscard]] JixColourKey dotColour() const { return active ? tint : JixColourKey::grey; }
  // The ring shows only while the dot is active and flashing, so an inactive dot hides it at once
  // even while the flash runs out. It grows only where motion is welcome.
  [[nodiscard]] Ring ring(bool flash, bool reduceMotion) const;
  [[nodiscard]] const std::string& accessibilityLabel() const { return active ? label : inactiveLabel; }

  // The ring `progress` (0…1) of the way from `from` to `to`, eased out.
  [[nodiscard]] static Ring interpolate(Ring from, Ring to, double progress);
};

// The pulse's one piece of view state: whether its ring flashes. A new, non-empty event on an
// active dot flashes it for 800 ms; a newer event within that time starts the 800 ms again.
class JixDataPulseFlash {
 public:
  static constexpr std::int64_t kFlashMs = 800;

  explicit JixDataPulseFlash(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

  // Takes the pulse's current inputs. Only a change of `event` since the previous call acts; the
  // first call just notes the event, as a dot that appears has not seen anything arrive.
  void update(const JixDataPulse& pulse);
  // The dot left the screen: no flash outlives it.
  void leaveScreen();

  [[nodiscard]] bool flash() const { return flash_; }

  // Emitted whenever `flash()` changes.
  platform::Signal<> changed;

 private:
  void setFlash(bool flash);

  platform::Scheduler& scheduler_;
  bool seenEvent_ = false;
  std::optional<std::string> lastEvent_;
  bool flash_ = false;
  platform::TimerHandle reset_;
};

}  // namespace jix
