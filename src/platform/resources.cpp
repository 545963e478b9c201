/*
 * Locates and reads the shipped resources: the layout check chooses between the source tree's and
 * the installed resources folder, and read opens the root, then the folder, then the file through
 * the directory helpers, turning each failure into a short reason.
 */
#include "platform/resources.hpp"

#include <filesystem>
#include <system_error>

#include "platform/build_config.hpp"
#include "platform/files.hpp"

namespace jix::platform {

bool InstallLayout::isInsideDirectory(const std::filesystem::path& path, const std::filesystem::path& directory) {
  if (!path.is_absolute() || !directory.is_absolute()) return false;
  const auto normalPath = path.lexically_normal();
  auto normalDirectory = directory.lexically_normal();
  // "/a/b/" normalises to "/a/b/" with an empty last component; drop it so it compares as "/a/b".
  if (!normalDirectory.has_filename() && normalDirectory.has_parent_path() &&
      normalDirectory != normalDirectory.root_path()) {
    normalDirectory = normalDirectory.parent_path();
  }
  // Whole components are compared, so "/b/ui2" fails against "/b/ui" at "ui2"; a path equal to the
  // directory runs out of directory parts first and counts as inside.
  auto pathPart = normalPath.begin();
  for (const auto& directoryPart : normalDirectory) {
    if (pathPart == normalPath.end() || *pathPart != directoryPart) return false;
    ++pathPart;
  }
  return true;
}

bool InstallLayout::runsFromBuildTree() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable executable path the process is taken as installed.
  if (error || executable.empty()) return false;
  // The executable's path is already resolved; resolve the build tree too.
  auto buildDirectory = std::filesystem::weakly_canonical(build::kBuildDirectory, error);
  // When the build directory cannot be resolved, its path is compared as written.
  if (error) buildDirectory = build::kBuildDirectory;
  return isInsideDirectory(executable, buildDirectory);
}

Resources Resources::standard() {
  return Resources(InstallLayout::runsFromBuildTree() ? build::kSourceResourcesDirectory
                                                      : build::kInstallResourcesDirectory);
}

std::optional<std::string> Resources::read(std::string_view relativePath, std::size_t maxBytes,
                                           std::string* error) const {
  // Writes the reason only when the caller asked for one; every failure returns nothing.
  const auto fail = [error](std::string reason) -> std::optional<std::string> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  // "Reader/t9-observer.js" splits into folder "Reader" and name "t9-observer.js"; a path with no
  // slash has an empty folder and is read from the root itself.
  const auto slash = relativePath.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : relativePath.substr(0, slash);
  const std::string_view name = slash == std::string_view::npos ? relativePath : relativePath.substr(slash + 1);
  if (!isPlainName(name)) {
    return fail("invalid resource name");
  }

  // Missing resource folders are reported, never created.
  DirectoryResult root = openTrustedDirectory(root_, CreateMissing::no);
  if (!root.ok()) {
    return fail("resources folder: " + root.error.describe());
  }
  UniqueFd directory = std::move(root.directory);
  if (!folder.empty()) {
    DirectoryResult inner = openDirectory(directory, folder, CreateMissing::no);
    if (!inner.ok()) {
      return fail("resource folder: " + inner.error.describe());
    }
    directory = std::move(inner.directory);
  }

  ReadResult result = readFile(directory, name, maxBytes);
  switch (result.status) {
    case ReadStatus::ok: return std::move(result.bytes);
    case ReadStatus::missing: return fail("missing");
    case ReadStatus::tooLarge: return fail("larger than " + std::to_string(maxBytes) + " bytes");
    // Read errors leave the switch and are described by the error the read carried.
    case ReadStatus::error: break;
  }
  return fail(result.error.describe());
}

}  // namespace jix::platform
