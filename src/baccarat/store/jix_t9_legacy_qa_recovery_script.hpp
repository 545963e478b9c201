#pragma once

#include <string>
#include <string_view>

namespace jix::baccarat {

// The reconnect-or-reload recovery of a stalled T9 legacy-client table page. The driver runs the
// source followed by `kCallLine` as the body of an asynchronous function whose arguments are
// `nonce`, `current`, `allowReload`, `expiresAt`, `observedAt` and `desktopFix`; the answer is
// `{state, reason}` with an optional `diagnostic` and, for a reload, a `trace`.
struct JixT9LegacyQARecoveryScript {
  static constexpr std::string_view kCallLine =
      "\nreturn tryJixT9LegacyQARecovery(nonce,current,allowReload,expiresAt,observedAt,desktopFix);";

  // The source for the legacy client served from `legacyHost`; empty unless `legacyHost` is a
  // lowercase host name.
  [[nodiscard]] static std::string source(std::string_view legacyHost);
};

}  // namespace jix::baccarat
