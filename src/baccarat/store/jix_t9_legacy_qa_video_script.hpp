#pragma once

#include <string>
#include <string_view>

namespace jix::baccarat {

// The live-video restart of a T9 legacy-client table page that reconnected. The driver runs the
// source followed by `kCallLine` as the body of an asynchronous function whose arguments are
// `nonce`, `current` and `expiresAt`; the answer is `{state, reason}`.
struct JixT9LegacyQAVideoScript {
  static constexpr std::string_view kCallLine = "\nreturn await tryJixT9LegacyQAVideo(nonce,current,expiresAt);";

  // The source for the legacy client served from `legacyHost`; empty unless `legacyHost` is a
  // lowercase host name.
  [[nodiscard]] static std::string source(std::string_view legacyHost);
};

}  // namespace jix::baccarat
