/*
 * Decides whether the T9 table controls run: video and legacy each chain down to live and its id
 * check, so all three always agree.
 */
#include "baccarat/store/jix_t9_feature_gate.hpp"

#include "platform/build_config.hpp"

namespace jix::baccarat {

bool JixT9FeatureGate::releaseEnabled(std::optional<std::string_view> bundleID) {
  return bundleID && (*bundleID == "com.qorvat.jix.browserbeta" || *bundleID == "com.qorvat.jix.browserbeta.mac");
}

bool JixT9FeatureGate::live() { return releaseEnabled(build::kAppId); }

bool JixT9FeatureGate::video() { return live(); }

bool JixT9FeatureGate::legacy() { return video(); }

}  // namespace jix::baccarat
