#include "platform/resources.hpp"

#include <unistd.h>

#include <array>
#include <filesystem>

#include "platform/build_config.hpp"
#include "platform/files.hpp"

namespace jix::platform {

bool InstallLayout::runsFromBuildTree(std::string_view executablePath, std::string_view buildDirectory) {
  if (executablePath.empty() || buildDirectory.empty()) {
    return false;
  }
  while (buildDirectory.size() > 1 && buildDirectory.back() == '/') {
    buildDirectory.remove_suffix(1);
  }
  // A prefix match alone would take "/build-old/jix" for a run from "/build".
  return executablePath.size() > buildDirectory.size() && executablePath.starts_with(buildDirectory) &&
         executablePath[buildDirectory.size()] == '/';
}

std::string InstallLayout::executablePath() {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) {
    return {};
  }
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

Resources Resources::standard() {
  const bool development = InstallLayout::runsFromBuildTree(InstallLayout::executablePath(), build::kBuildDirectory);
  return Resources(development ? build::kSourceResourcesDirectory : build::kInstallResourcesDirectory);
}

std::optional<std::string> Resources::read(std::string_view relativePath, std::size_t maxBytes,
                                           std::string* error) const {
  const auto fail = [error](std::string reason) -> std::optional<std::string> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  const auto slash = relativePath.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : relativePath.substr(0, slash);
  const std::string_view name = slash == std::string_view::npos ? relativePath : relativePath.substr(slash + 1);
  if (!isPlainName(name)) {
    return fail("invalid resource name");
  }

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
    case ReadStatus::ok:
      return std::move(result.bytes);
    case ReadStatus::missing:
      return fail("missing");
    case ReadStatus::tooLarge:
      return fail("larger than " + std::to_string(maxBytes) + " bytes");
    case ReadStatus::error:
      break;
  }
  return fail(result.error.describe());
}

}  // namespace jix::platform
