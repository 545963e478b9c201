#pragma once

#include <string>
#include <string_view>

#include "platform/resources.hpp"

namespace jix::baccarat {

// The table-switch navigator for the T9 legacy client. The driver runs the source followed by
// `kCallLine` as the body of an asynchronous function with one argument `command`, in the table
// frame and the page's own world; the answer is `{state}`.
struct JixT9LegacyQAScript {
  // The template in the resources, with the host marker of `bindT9PageScriptHost`. It sends the
  // same JoinTable event as the client's own table control, and only while no table of the client
  // holds a bet, a chip or a pending receipt.
  static constexpr std::string_view kPath = "T9/legacy-qa-navigator.js";

  static constexpr std::string_view kCallLine =
      "\nif (!installJixT9LegacyQANavigator(command.nonce)) return {state:'blocked'}; return await "
      "window.__jixT9LegacyQANavigatorV1.execute(command);";

  // The source for the legacy client served from `legacyHost`; empty unless `legacyHost` is a
  // lowercase host name and the template in `resources` is readable.
  [[nodiscard]] static std::string source(const platform::Resources& resources, std::string_view legacyHost);
};

}  // namespace jix::baccarat
