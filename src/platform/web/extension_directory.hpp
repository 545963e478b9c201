#pragma once

#include <filesystem>

namespace jix::platform::web {

// Where the web-process extension is loaded from: the build tree's copy while running from the
// build tree (developers and tests), the installed copy otherwise. Fixed at build time; nothing
// from the environment can point the engine at another module.
struct ExtensionDirectories {
  std::filesystem::path buildDirectory;      // the whole build tree
  std::filesystem::path buildExtension;      // the extension's directory inside it
  std::filesystem::path installedExtension;  // the extension's directory under the prefix
};

// True when `path` names `directory` itself or something below it, compared by whole path
// components after lexical normalisation ("/b/ui2" is not inside "/b/ui"). Both must be absolute.
[[nodiscard]] bool isInsideDirectory(const std::filesystem::path& path,
                                     const std::filesystem::path& directory);

[[nodiscard]] std::filesystem::path chooseExtensionDirectory(const std::filesystem::path& executable,
                                                             const ExtensionDirectories& directories);

// The choice for this process, from /proc/self/exe and the build configuration.
[[nodiscard]] std::filesystem::path extensionDirectoryForThisProcess();

}  // namespace jix::platform::web
