#pragma once

#include <functional>
#include <memory>

// Whether the network is reachable, as the platform reports it. The radar only uses the verdict.
namespace jix::radar {

class RadarNetworkMonitor {
 public:
  virtual ~RadarNetworkMonitor() = default;

  // Starts reporting: `onChange` runs on the main thread with each verdict, the first one soon
  // after starting. A new start replaces the previous handler.
  virtual void start(std::function<void(bool reachable)> onChange) = 0;
  // Stops reporting; no handler runs afterwards.
  virtual void stop() = 0;
};

// The GIO network monitor of the default main context.
class GioRadarNetworkMonitor final : public RadarNetworkMonitor {
 public:
  GioRadarNetworkMonitor();
  ~GioRadarNetworkMonitor() override;
  GioRadarNetworkMonitor(const GioRadarNetworkMonitor&) = delete;
  GioRadarNetworkMonitor& operator=(const GioRadarNetworkMonitor&) = delete;

  void start(std::function<void(bool reachable)> onChange) override;
  void stop() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jix::radar
