#pragma once

#include "baccarat/store/jix_t9_feature_gate.hpp"

namespace jix {

// The T9 table features the session runs. The application takes them from the build's feature
// gate; tests choose them.
struct BrowserSessionFeatures {
  bool t9Video = false;   // the readers watch and restart the T9 video
  bool t9Legacy = false;  // user-approved T9 table switches and recovery on the legacy client

  [[nodiscard]] static BrowserSessionFeatures compiled() {
    return {baccarat::JixT9FeatureGate::video(), baccarat::JixT9FeatureGate::legacy()};
  }
};

}  // namespace jix
