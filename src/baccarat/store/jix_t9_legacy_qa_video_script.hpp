#pragma once

#include <string>
#include <string_view>

#include "platform/resources.hpp"

namespace jix::baccarat {

// The live-video restart of a T9 legacy-client table page that reconnected. The driver runs the
// source followed by `kCallLine` as the body of an asynchronous function whose arguments are
// `nonce`, `current` and `expiresAt`; the answer is `{state, reason}`.
struct JixT9LegacyQAVideoScript {
  // The template in the resources, with the host marker of `bindT9PageScriptHost`. It asks the
  // client's own video player to play, and reports success only once a playing video element is
  // seen advancing. A refusal given after the player was already asked to play carries
  // `touched: true`, so the driver counts it as an attempt and does not ask again and again.
  static constexpr std::string_view kPath = "T9/legacy-qa-video.js";

  static constexpr std::string_view kCallLine = "\nreturn await tryJixT9LegacyQAVideo(nonce,current,expiresAt);";

  // The source for the legacy client served from `legacyHost`; empty unless `legacyHost` is a
  // lowercase host name and the template in `resources` is readable.
  [[nodiscard]] static std::string source(const platform::Resources& resources, std::string_view legacyHost);
};

}  // namespace jix::baccarat
