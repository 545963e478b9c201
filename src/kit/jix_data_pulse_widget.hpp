#pragma once

#include <cstdint>

#include <gtkmm/drawingarea.h>

#include "kit/jix_data_pulse.hpp"
#include "platform/observable.hpp"
#include "platform/scheduler.hpp"

namespace jix {

// The dot with its flashing ring. The widget is as large as the grown ring, with the dot at its
// centre, because a GTK widget cannot paint beyond its own allocation.
class JixDataPulseWidget : public Gtk::DrawingArea {
 public:
  explicit JixDataPulseWidget(platform::Scheduler& scheduler);
  void render(const JixDataPulse& pulse);

 private:
  void startRingAnimation();
  void paint(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const;

  JixDataPulse pulse_;
  JixDataPulseFlash flash_;
  platform::Connection flashChanged_;
  // The ring as painted, moving from `ringFrom_` to the pulse's ring over the animation.
  JixDataPulse::Ring ringFrom_;
  JixDataPulse::Ring ringShown_;
  std::int64_t animationStartUs_ = 0;
  guint tickCallback_ = 0;
};

}  // namespace jix
