/*
 * Computes the ring's target look and its eased motion between looks, and keeps the flash state
 * that a scheduled reset turns off.
 */
#include "kit/jix_data_pulse.hpp"

#include <algorithm>
#include <cmath>

namespace jix {

JixDataPulse::Ring JixDataPulse::ring(bool flash, bool reduceMotion) const {
  return Ring{
      .opacity = active && flash ? 0.45 : 0.0,
      .scale = flash && !reduceMotion ? kRingFlashScale : 1.0,
  };
}

JixDataPulse::Ring JixDataPulse::interpolate(Ring from, Ring to, double progress) {
  const double t = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 1.0;
  // Ease-out: at t 0.5 this gives 0.75, so most of the change comes early; a non-finite progress
  // jumps to the end.
  const double eased = 1 - (1 - t) * (1 - t);
  return Ring{
      .opacity = from.opacity + (to.opacity - from.opacity) * eased,
      .scale = from.scale + (to.scale - from.scale) * eased,
  };
}

void JixDataPulseFlash::update(const JixDataPulse& pulse) {
  if (!seenEvent_) {
    seenEvent_ = true;
    lastEvent_ = pulse.event;
    return;
  }
  if (pulse.event == lastEvent_) return;
  lastEvent_ = pulse.event;

  // Any pending reset is cancelled before the new event decides the flash, so only the latest
  // event's timer runs.
  reset_.cancel();
  if (!pulse.active || !pulse.event || pulse.event->empty()) {
    setFlash(false);
    return;
  }
  setFlash(true);
  reset_ = scheduler_.after(kFlashMs, [this] { setFlash(false); });
}

void JixDataPulseFlash::leaveScreen() {
  reset_.cancel();
  setFlash(false);
}

void JixDataPulseFlash::setFlash(bool flash) {
  // Emits only on a real change.
  if (flash_ == flash) return;
  flash_ = flash;
  changed.emit();
}

}  // namespace jix
