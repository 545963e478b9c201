#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/node_runner.hpp"

// Runs a page script under node in a fresh global object that stands in for one frame: `window` is
// the global object, `location` has the frame's href and origin, `URL` is node's and `crypto` is
// node's Web Crypto object, the one a page gets from the engine. Node 18, the version Debian 12
// ships, has no global `crypto`, so it is taken from the `crypto` module. `performance.now` is
// node's monotonic clock, which a test may replace as it replaces `Date.now`.
namespace jix::test {

struct PageRun {
  std::string script;
  std::string href = "https://atg-game.example/egames/index.html?gn=golden-seth";
  // Evaluated in the page before the script: page objects that earlier readers left behind.
  std::string setup;
  // Evaluated in the page after the script; its value is returned as `report`.
  std::string report = "null";
  // Run the script as the body of an asynchronous function with the argument `command`.
  bool asyncBody = false;
  std::string command = "null";
};

// {"result": …, "report": …} or {"error": "…"} when the script threw or failed to compile.
inline std::optional<nlohmann::json> runInPage(const PageRun& run) {
  const nlohmann::json input = {
      {"script", run.script}, {"href", run.href},           {"setup", run.setup},
      {"report", run.report}, {"asyncBody", run.asyncBody}, {"command", run.command},
  };
  const std::string program = "const input = " + input.dump() + ";\n" + R"JS(
const vm = require('vm');
const url = new URL(input.href);
const page = { location: { href: input.href, origin: url.origin }, URL, crypto: require('crypto').webcrypto,
  performance: { now: () => performance.now() } };
page.window = page;
vm.createContext(page);
(async () => {
  try {
    vm.runInContext(input.setup, page);
    let result;
    if (input.asyncBody) {
      const body = vm.runInContext('(async function(command){' + input.script + '\n})', page);
      result = await body(vm.runInContext('(' + input.command + ')', page));
    } else {
      result = vm.runInContext(input.script, page);
    }
    const report = vm.runInContext(input.report, page);
    process.stdout.write(JSON.stringify({ result: result ?? null, report: report ?? null }));
  } catch (error) {
    process.stdout.write(JSON.stringify({ error: String(error) }));
  }
})();
)JS";
  std::string diagnostics;
  auto output = runNode(program, &diagnostics);
  if (!output) {
    return std::nullopt;
  }
  return nlohmann::json::parse(*output, nullptr, false);
}

}  // namespace jix::test
