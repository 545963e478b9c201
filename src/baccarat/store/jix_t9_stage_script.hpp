#pragma once

#include <string>
#include <string_view>

namespace jix::baccarat {

// The table-switch navigator for the T9 stage client. The driver runs the source followed by
// `kCallLine` as the body of an asynchronous function with one argument `command`, in the table
// frame and the page's own world; the answer is `{state, reason}`.
struct JixT9StageScript {
  static constexpr std::string_view kCallLine =
      "\nif (!installJixT9StageQANavigator(command.nonce)) return {state:'blocked'}; return await "
      "window.__jixT9StageQANavigatorV2.execute(command);";

  // The source for a stage client served from `stageHost`; empty unless `stageHost` is a
  // lowercase host name.
  [[nodiscard]] static std::string source(std::string_view stageHost);
};

}  // namespace jix::baccarat
