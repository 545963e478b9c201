#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jix::platform {

// Where the running program finds what it ships with, and whether it runs from the build tree.
struct InstallLayout {
  // True when `executablePath` lies inside `buildDirectory` (a development run or a test).
  static bool runsFromBuildTree(std::string_view executablePath, std::string_view buildDirectory);
  // The running executable's absolute path, or empty when the system does not tell.
  static std::string executablePath();
};

// The application's read-only resources: the source tree's `resources/` in a development run,
// `<prefix>/share/jix` when installed.
class Resources {
 public:
  explicit Resources(std::string root) : root_(std::move(root)) {}

  // The resources of this build, chosen by where the executable runs from.
  static Resources standard();

  [[nodiscard]] const std::string& root() const { return root_; }

  // Reads `relativePath` ("Reader/t9-observer.js"): every component is a plain name (no "..",
  // no empty component, no absolute path), no component is followed as a symbolic link, and the
  // file is a regular file of at most `maxBytes`. `error` gets a short English reason.
  [[nodiscard]] std::optional<std::string> read(std::string_view relativePath, std::size_t maxBytes,
                                                std::string* error = nullptr) const;

 private:
  std::string root_;
};

}  // namespace jix::platform
