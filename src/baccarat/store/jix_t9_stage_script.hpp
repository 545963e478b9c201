#pragma once

#include <string>
#include <string_view>

#include "platform/resources.hpp"

namespace jix::baccarat {

// The table-switch navigator for the T9 stage client. The driver runs the source followed by
// `kCallLine` as the body of an asynchronous function with one argument `command`, in the table
// frame and the page's own world; the answer is `{state, reason}`.
struct JixT9StageScript {
  // The template in the resources, with the host marker of `bindT9PageScriptHost`. It moves the
  // player only through the client's own multi-table panel and refuses while anything bet-related
  // is on the table.
  static constexpr std::string_view kPath = "T9/stage-qa-navigator.js";

  static constexpr std::string_view kCallLine =
      "\nif (!installJixT9StageQANavigator(command.nonce)) return {state:'blocked'}; return await "
      "window.__jixT9StageQANavigatorV2.execute(command);";

  // The source for a stage client served from `stageHost`; empty unless `stageHost` is a
  // lowercase host name and the template in `resources` is readable.
  [[nodiscard]] static std::string source(const platform::Resources& resources, std::string_view stageHost);
};

}  // namespace jix::baccarat
