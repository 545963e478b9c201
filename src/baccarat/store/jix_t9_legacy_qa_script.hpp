#pragma once

#include <string>
#include <string_view>

namespace jix::baccarat {

// The table-switch navigator for the T9 legacy client. The driver runs the source followed by
// `kCallLine` as the body of an asynchronous function with one argument `command`, in the table
// frame and the page's own world; the answer is `{state}`.
struct JixT9LegacyQAScript {
  static constexpr std::string_view kCallLine =
      "\nif (!installJixT9LegacyQANavigator(command.nonce)) return {state:'blocked'}; return await "
      "window.__jixT9LegacyQANavigatorV1.execute(command);";

  // The source for the legacy client served from `legacyHost`; empty unless `legacyHost` is a
  // lowercase host name.
  [[nodiscard]] static std::string source(std::string_view legacyHost);
};

}  // namespace jix::baccarat
