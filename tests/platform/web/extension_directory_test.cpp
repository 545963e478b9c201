#include "platform/web/extension_directory.hpp"

#include <gtest/gtest.h>

#include "platform/build_config.hpp"

namespace jix::platform::web {
namespace {

TEST(ExtensionDirectory, UsesTheBuildCopyOnlyFromInsideTheBuildTree) {
  const ExtensionDirectories directories{"/src/jix/build/ui/src/web_extension", "/usr/local/lib/jix/web-extensions"};
  EXPECT_EQ(chooseExtensionDirectory(true, directories), directories.buildExtension);
  EXPECT_EQ(chooseExtensionDirectory(false, directories), directories.installedExtension);
}

TEST(ExtensionDirectory, ThisProcessRunsFromTheBuildTreeSoUsesTheBuildCopy) {
  EXPECT_EQ(extensionDirectoryForThisProcess(), std::filesystem::path(build::kBuildExtensionDirectory));
}

}  // namespace
}  // namespace jix::platform::web
