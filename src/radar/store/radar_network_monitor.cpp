/*
 * Bridges the default GIO network monitor to a single callback. Start connects to the monitor's
 * network-changed signal and queues a one-shot idle call that reports the current availability, so
 * the first verdict arrives soon after start even when nothing has changed. Both paths carry the
 * Impl pointer as user data, so the signal handler and idle source must be removed before Impl is
 * destroyed; the destructor does this through stop.
 */
#include "radar/store/radar_network_monitor.hpp"

#include <gio/gio.h>

namespace jix::radar {

struct GioRadarNetworkMonitor::Impl {
  std::function<void(bool)> onChange;
  gulong handler = 0;
  guint initial = 0;

  static void changed(GNetworkMonitor*, gboolean available, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->onChange) self->onChange(available != FALSE);
  }

  static gboolean first(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Cleared before reporting because the source removes itself by returning G_SOURCE_REMOVE, so
    // a later stop must not remove it again.
    self->initial = 0;
    if (self->onChange) self->onChange(g_network_monitor_get_network_available(g_network_monitor_get_default()));
    return G_SOURCE_REMOVE;
  }

  void stop() {
    if (handler != 0) g_signal_handler_disconnect(g_network_monitor_get_default(), handler);
    handler = 0;
    if (initial != 0) g_source_remove(initial);
    initial = 0;
    onChange = nullptr;
  }
};

GioRadarNetworkMonitor::GioRadarNetworkMonitor() : impl_(std::make_unique<Impl>()) {}

GioRadarNetworkMonitor::~GioRadarNetworkMonitor() { impl_->stop(); }

void GioRadarNetworkMonitor::start(std::function<void(bool reachable)> onChange) {
  impl_->stop();
  impl_->onChange = std::move(onChange);
  // The default monitor emits on the main context, which is the thread the radar lives on.
  impl_->handler =
      g_signal_connect(g_network_monitor_get_default(), "network-changed", G_CALLBACK(&Impl::changed), impl_.get());
  impl_->initial = g_idle_add(&Impl::first, impl_.get());
}

void GioRadarNetworkMonitor::stop() { impl_->stop(); }

}  // namespace jix::radar
