#pragma once

#include <string>
#include <string_view>

#include "platform/resources.hpp"

namespace jix::baccarat {

// The reconnect-or-reload recovery of a stalled T9 legacy-client table page. The driver runs the
// source followed by `kCallLine` as the body of an asynchronous function whose arguments are
// `nonce`, `current`, `allowReload`, `expiresAt`, `observedAt` and `desktopFix`; the answer is
// `{state, reason}` with an optional `diagnostic` and, for a reload, a `trace`.
struct JixT9LegacyQARecoveryScript {
  // The template in the resources, with the host marker of `bindT9PageScriptHost`. It runs
  // synchronously, only calls the client's own reconnect or reload, never joins a table and never
  // touches a bet; it refuses while any table holds a pending receipt or chips.
  static constexpr std::string_view kPath = "T9/legacy-qa-recovery.js";

  static constexpr std::string_view kCallLine =
      "\nreturn tryJixT9LegacyQARecovery(nonce,current,allowReload,expiresAt,observedAt,desktopFix);";

  // The source for the legacy client served from `legacyHost`; empty unless `legacyHost` is a
  // lowercase host name and the template in `resources` is readable.
  [[nodiscard]] static std::string source(const platform::Resources& resources, std::string_view legacyHost);
};

}  // namespace jix::baccarat
