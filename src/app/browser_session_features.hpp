#pragma once

namespace jix {

// The T9 table features of this build, as the build's feature gate decides them. Off unless the
// application turns them on.
struct BrowserSessionFeatures {
  bool t9Video = false;   // the readers watch and restart the T9 video
  bool t9Legacy = false;  // user-approved T9 table switches on the legacy client
};

}  // namespace jix
