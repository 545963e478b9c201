#include "kit/jix_data_pulse_widget.hpp"

#include <cmath>
#include <numbers>

#include <gdkmm/frameclock.h>

#include "gtk/widget_support.hpp"

namespace jix {
namespace {

// The ring grows with its line, as a scaled drawing does.
const int kSide = static_cast<int>(
    std::ceil((JixDataPulse::kDotDiameter + JixDataPulse::kRingLineWidth) * JixDataPulse::kRingFlashScale));

}  // namespace

JixDataPulseWidget::JixDataPulseWidget(platform::Scheduler& scheduler) : flash_(scheduler) {
  set_content_width(kSide);
  set_content_height(kSide);
  set_halign(Gtk::Align::CENTER);
  set_valign(Gtk::Align::CENTER);
  set_draw_func(
      [this](const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) { paint(cairo, width, height); });
  flashChanged_ = flash_.changed.connect([this] { startRingAnimation(); });
  // Runs after GTK's own handler, so the widget already counts as unmapped and the ring is
  // cleared at once instead of animating off screen.
  signal_unmap().connect([this] {
    if (tickCallback_ != 0) remove_tick_callback(tickCallback_);
    tickCallback_ = 0;
    flash_.leaveScreen();
  });
  // No render here: the first pulse a caller renders is what the dot starts from, not news.
  gtk::setAccessibleLabel(*this, pulse_.accessibilityLabel());
}

void JixDataPulseWidget::render(const JixDataPulse& pulse) {
  pulse_ = pulse;
  flash_.update(pulse);
  gtk::setAccessibleLabel(*this, pulse.accessibilityLabel());
  queue_draw();
}

void JixDataPulseWidget::startRingAnimation() {
  const auto target = pulse_.ring(flash_.flash(), !gtk::animationsEnabled(*this));
  if (!gtk::animationsEnabled(*this) || !gtk::seenOnScreen(*this)) {
    ringShown_ = target;
    queue_draw();
    return;
  }
  ringFrom_ = ringShown_;
  animationStartUs_ = 0;
  if (tickCallback_ != 0) return;
  tickCallback_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    const std::int64_t now = clock->get_frame_time();
    if (animationStartUs_ == 0) animationStartUs_ = now;
    const double progress = static_cast<double>(now - animationStartUs_) / (JixDataPulse::kRingAnimationMs * 1000.0);
    ringShown_ = JixDataPulse::interpolate(ringFrom_, pulse_.ring(flash_.flash(), false), progress);
    queue_draw();
    if (progress < 1) return true;
    tickCallback_ = 0;
    return false;
  });
}

void JixDataPulseWidget::paint(const Cairo::RefPtr<Cairo::Context>& cairo, int width, int height) const {
  const double centreX = width / 2.0;
  const double centreY = height / 2.0;
  const double radius = JixDataPulse::kDotDiameter / 2;

  gtk::setSourceColour(cairo, pulse_.dotColour());
  cairo->arc(centreX, centreY, radius, 0, 2 * std::numbers::pi);
  cairo->fill();

  // The ring's opacity needs `active`, so a dot that turned inactive hides it at once.
  const JixDataPulse::Ring ring = pulse_.active ? ringShown_ : JixDataPulse::Ring{};
  if (ring.opacity <= 0) return;
  gtk::setSourceColour(cairo, pulse_.tint, ring.opacity);
  cairo->set_line_width(JixDataPulse::kRingLineWidth * ring.scale);
  cairo->arc(centreX, centreY, radius * ring.scale, 0, 2 * std::numbers::pi);
  cairo->stroke();
}

}  // namespace jix
