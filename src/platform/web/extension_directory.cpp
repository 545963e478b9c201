/*
 * Picks the directory the web-process extension is loaded from. It is the build tree's copy when
 * the process runs from the build tree, and the installed copy otherwise.
 */
#include "platform/web/extension_directory.hpp"

#include "platform/build_config.hpp"
#include "platform/resources.hpp"

namespace jix::platform::web {

std::filesystem::path chooseExtensionDirectory(bool runsFromBuildTree, const ExtensionDirectories& directories) {
  return runsFromBuildTree ? directories.buildExtension : directories.installedExtension;
}

std::filesystem::path extensionDirectoryForThisProcess() {
  // The braced list fills ExtensionDirectories in field order: the build path first, then the
  // installed path.
  return chooseExtensionDirectory(InstallLayout::runsFromBuildTree(),
                                  {build::kBuildExtensionDirectory, build::kInstallExtensionDirectory});
}

}  // namespace jix::platform::web
