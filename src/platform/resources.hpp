#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace jix::platform {

// Where the running program finds what it ships with, and whether it runs from the build tree.
struct InstallLayout {
  // True when `path` names `directory` itself or something below it, compared by whole path
  // components after lexical normalisation ("/b/ui2" is not inside "/b/ui"). Both must be
  // absolute.
  static bool isInsideDirectory(const std::filesystem::path& path, const std::filesystem::path& directory);
  // True when this process's executable lies inside the build tree it was built in (a
  // development run or a test), also when the checkout is reached through a symbolic link.
  static bool runsFromBuildTree();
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
