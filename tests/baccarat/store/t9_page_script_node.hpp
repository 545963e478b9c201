#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/build_config.hpp"
#include "platform/resources.hpp"
#include "support/temp_dir.hpp"

// Runs the built-in T9 page scripts under node, when node is installed: a syntax check of each
// program exactly as the drivers send it, and behaviour scenarios against stand-ins of the game
// clients. The real-engine checks belong with the drivers.
namespace jix::baccarat::test {

struct NodeResult {
  int exitStatus = -1;
  std::string output;  // stdout and stderr
};

// The resources of the source tree, where the scripts' templates are.
inline platform::Resources shippedResources() { return platform::Resources(build::kSourceResourcesDirectory); }

inline std::optional<std::string> nodePath() {
  gchar* found = g_find_program_in_path("node");
  if (!found) return std::nullopt;
  std::string path(found);
  g_free(found);
  return path;
}

// The program as the driver runs it: the source and its call line as the body of an
// asynchronous function with the given parameters.
inline std::string asyncProgram(std::string_view parameters, std::string_view source, std::string_view callLine) {
  return "(async function(" + std::string(parameters) + ") {\n" + std::string(source) + std::string(callLine) +
         "\n});\n";
}

inline void writeFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline NodeResult runNode(const std::string& node, const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{node.c_str()};
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  NodeResult result;
  if (g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err,
                   &status, nullptr)) {
    result.exitStatus = g_spawn_check_wait_status(status, nullptr) ? 0 : 1;
    result.output = std::string(out ? out : "") + (err ? err : "");
  }
  g_free(out);
  g_free(err);
  return result;
}

// Checks the syntax of one program without running it.
inline NodeResult checkSyntax(const std::string& node, const std::string& program) {
  jix::test::TempDir directory;
  auto file = directory.path() / "program.js";
  writeFile(file, program);
  return runNode(node, {"--check", file.string()});
}

// The scenario runner. Each scenario runs on a fresh page load: its own global object, clock and
// timers. Timers run at once and move the page's clock by their delay, so the scripts' polling
// takes no real time. Scenario and fixture functions are copied into the page by their source
// text, so the objects they build belong to the page as in a browser.
inline constexpr std::string_view kScenarioPrelude = R"JS('use strict';
const vm = require('node:vm');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const program = fs.readFileSync(process.argv[2], 'utf8');
const parameters = process.argv[3];
const START = 1700000000000;
let passed = 0;

function newPage(origin, pathname, installFixture) {
  const clock = {now: START};
  const context = vm.createContext({});
  const window = vm.runInContext('globalThis', context);
  window.window = window;
  window.self = window;
  window.top = window;
  window.parent = window;
  window.location = {origin: origin, pathname: pathname};
  window.clock = clock;
  window.setTimeout = (callback, delay) => {
    setImmediate(() => {
      clock.now += Math.max(0, Number(delay) || 0);
      callback();
    });
    return 1;
  };
  window.clearTimeout = () => {};
  vm.runInContext('Date.now = () => clock.now;', context);
  window.run = vm.runInContext('(async function(' + parameters + ') {\n' + program + '\n})', context);
  const plain = (value) => JSON.parse(JSON.stringify(value === undefined ? null : value));
  window.expectEqual = (actual, expected, label) => assert.deepStrictEqual(plain(actual), plain(expected), label);
  if (installFixture) vm.runInContext('(' + installFixture.toString() + ')', context)(window);
  return {context, window};
}

async function scenario(name, origin, pathname, installFixture, body) {
  const page = newPage(origin, pathname, installFixture);
  try {
    await vm.runInContext('(' + body.toString() + ')', page.context)(page.window);
    passed += 1;
  } catch (error) {
    process.exitCode = 1;
    console.error('FAILED: ' + name + '\n' + (error && error.stack ? error.stack : error));
  }
}
)JS";

// Runs the prelude plus `scenarios` (which must call `scenario(...)` and await them) against
// `program`, whose body is run as an asynchronous function of `parameters`.
inline NodeResult runScenarios(const std::string& node, std::string_view parameters, const std::string& programBody,
                               std::string_view scenarios) {
  jix::test::TempDir directory;
  auto programFile = directory.path() / "program.js";
  auto scenarioFile = directory.path() / "scenarios.js";
  writeFile(programFile, programBody);
  writeFile(scenarioFile, std::string(kScenarioPrelude) + std::string(scenarios));
  return runNode(node, {scenarioFile.string(), programFile.string(), std::string(parameters)});
}

// Every scenario ran and passed: the runner prints "passed N" only when none failed.
inline void expectAllScenariosPassed(const NodeResult& result, std::string_view scenarios) {
  std::size_t count = 0;
  for (auto at = scenarios.find("await scenario("); at != std::string_view::npos;
       at = scenarios.find("await scenario(", at + 1)) {
    ++count;
  }
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find("passed " + std::to_string(count)), std::string::npos) << result.output;
}

}  // namespace jix::baccarat::test
