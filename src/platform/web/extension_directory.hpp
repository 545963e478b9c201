#pragma once

#include <filesystem>

namespace jix::platform::web {

// Where the web-process extension is loaded from: the build tree's copy while running from the
// build tree (developers and tests), the installed copy otherwise. Fixed at build time; nothing
// from the environment can point the engine at another module.
struct ExtensionDirectories {
  std::filesystem::path buildExtension;      // the extension's directory inside it
  std::filesystem::path installedExtension;  // the extension's directory under the prefix
};

[[nodiscard]] std::filesystem::path chooseExtensionDirectory(bool runsFromBuildTree,
                                                             const ExtensionDirectories& directories);

// The choice for this process, from /proc/self/exe and the build configuration.
[[nodiscard]] std::filesystem::path extensionDirectoryForThisProcess();

}  // namespace jix::platform::web
