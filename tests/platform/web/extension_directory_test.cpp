#include "platform/web/extension_directory.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/build_config.hpp"

namespace jix::platform::web {
namespace {

struct DirectoryCase {
  const char* name;
  const char* executable;
  const char* expected;
};

void PrintTo(const DirectoryCase& row, std::ostream* out) { *out << row.name; }

const ExtensionDirectories kDirectories{"/src/jix/build/ui", "/src/jix/build/ui/src/web_extension",
                                        "/usr/local/lib/jix/web-extensions"};

const DirectoryCase kCases[] = {
    {"ApplicationInBuildTree", "/src/jix/build/ui/src/jix", "/src/jix/build/ui/src/web_extension"},
    {"TestInBuildTree", "/src/jix/build/ui/tests/jix_engine_tests", "/src/jix/build/ui/src/web_extension"},
    {"InstalledApplication", "/usr/local/bin/jix", "/usr/local/lib/jix/web-extensions"},
    {"SiblingWithSamePrefixIsOutside", "/src/jix/build/ui2/src/jix", "/usr/local/lib/jix/web-extensions"},
    {"DotDotLeavingTheTreeIsOutside", "/src/jix/build/ui/../other/jix", "/usr/local/lib/jix/web-extensions"},
    {"DotDotStayingInsideIsInside", "/src/jix/build/ui/tests/../src/jix", "/src/jix/build/ui/src/web_extension"},
    {"RelativePathIsOutside", "build/ui/src/jix", "/usr/local/lib/jix/web-extensions"},
};

class ExtensionDirectoryTable : public testing::TestWithParam<DirectoryCase> {};

TEST_P(ExtensionDirectoryTable, UsesTheBuildCopyOnlyFromInsideTheBuildTree) {
  const auto& row = GetParam();
  EXPECT_EQ(chooseExtensionDirectory(row.executable, kDirectories), std::filesystem::path(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Executables, ExtensionDirectoryTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExtensionDirectory, TrailingSlashOnTheBuildTreeChangesNothing) {
  EXPECT_TRUE(isInsideDirectory("/b/ui/src/jix", "/b/ui/"));
  EXPECT_FALSE(isInsideDirectory("/b/ui2/src/jix", "/b/ui/"));
}

TEST(ExtensionDirectory, ThisProcessRunsFromTheBuildTreeSoUsesTheBuildCopy) {
  EXPECT_EQ(extensionDirectoryForThisProcess(), std::filesystem::path(build::kBuildExtensionDirectory));
}

}  // namespace
}  // namespace jix::platform::web
