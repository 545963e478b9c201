#include "platform/web/extension_directory.hpp"

#include <system_error>

#include "platform/build_config.hpp"

namespace jix::platform::web {

bool isInsideDirectory(const std::filesystem::path& path, const std::filesystem::path& directory) {
  if (!path.is_absolute() || !directory.is_absolute()) return false;
  const auto normalPath = path.lexically_normal();
  auto normalDirectory = directory.lexically_normal();
  // "/a/b/" normalises to "/a/b/" with an empty last component; drop it so it compares as "/a/b".
  if (!normalDirectory.has_filename() && normalDirectory.has_parent_path() &&
      normalDirectory != normalDirectory.root_path()) {
    normalDirectory = normalDirectory.parent_path();
  }
  auto pathPart = normalPath.begin();
  for (const auto& directoryPart : normalDirectory) {
    if (pathPart == normalPath.end() || *pathPart != directoryPart) return false;
    ++pathPart;
  }
  return true;
}

std::filesystem::path chooseExtensionDirectory(const std::filesystem::path& executable,
                                               const ExtensionDirectories& directories) {
  if (!directories.buildDirectory.empty() && isInsideDirectory(executable, directories.buildDirectory)) {
    return directories.buildExtension;
  }
  return directories.installedExtension;
}

std::filesystem::path extensionDirectoryForThisProcess() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  ExtensionDirectories directories{build::kBuildDirectory, build::kBuildExtensionDirectory,
                                   build::kInstallExtensionDirectory};
  // The executable's path is already resolved; resolve the build tree too so a symlinked
  // checkout still counts as inside it.
  auto resolvedBuild = std::filesystem::weakly_canonical(directories.buildDirectory, error);
  if (!error) directories.buildDirectory = resolvedBuild;
  if (executable.empty()) return directories.installedExtension;
  return chooseExtensionDirectory(executable, directories);
}

}  // namespace jix::platform::web
