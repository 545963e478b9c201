/*
 * Tests where bundled resources come from and how they are read. isInsideDirectory compares whole
 * path components after resolving dot segments, and a test binary counts as running from the build
 * tree, so the standard resources are the source tree's. read accepts a relative path only if it
 * stays inside the root, passes through no symbolic link and fits a byte cap.
 */
#include "platform/resources.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/build_config.hpp"
#include "support/temp_dir.hpp"

namespace jix::platform {
namespace {

namespace fs = std::filesystem;

TEST(InstallLayout, ComparesWholePathComponents) {
  struct Case {
    const char* path;
    const char* directory;
    bool expected;
  };
  // A shared prefix such as release-old does not count, a trailing slash on the directory changes
  // nothing, and a relative path is never inside an absolute directory.
  const Case cases[] = {
      {"/src/jix/build/release/src/jix", "/src/jix/build/release", true},
      {"/src/jix/build/release/src/jix", "/src/jix/build/release/", true},
      {"/src/jix/build/release-old/src/jix", "/src/jix/build/release", false},
      {"/src/jix/build/release/../other/jix", "/src/jix/build/release", false},
      {"/src/jix/build/release/tests/../src/jix", "/src/jix/build/release", true},
      {"/usr/bin/jix", "/src/jix/build/release", false},
      {"relative/jix", "/src", false},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(InstallLayout::isInsideDirectory(testCase.path, testCase.directory), testCase.expected)
        << testCase.path << " in " << testCase.directory;
  }
  EXPECT_TRUE(InstallLayout::runsFromBuildTree());
}

TEST(Resources, TestsRunFromTheBuildTreeAndUseTheSourceResources) {
  EXPECT_EQ(Resources::standard().root(), build::kSourceResourcesDirectory);
  EXPECT_TRUE(Resources::standard().read("config/sites.json", 64 * 1024).has_value());
}

class ResourcesRead : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp_.path() / "Reader");
    // The file is 11 bytes long.
    std::ofstream(temp_.path() / "Reader" / "module.js") << "let x = 1;\n";
  }
  Resources resources() const { return Resources(temp_.path().string()); }
  test::TempDir temp_;
};

TEST_F(ResourcesRead, ReadsANestedFileWithinItsCap) {
  // A cap equal to the size succeeds; one byte less fails with an error that mentions "larger".
  EXPECT_EQ(resources().read("Reader/module.js", 11), "let x = 1;\n");
  std::string error;
  EXPECT_FALSE(resources().read("Reader/module.js", 10, &error));
  EXPECT_NE(error.find("larger"), std::string::npos);
}

TEST_F(ResourcesRead, RefusesPathsThatLeaveTheFolderOrFollowLinks) {
  fs::create_directory_symlink(temp_.path() / "Reader", temp_.path() / "Linked");
  fs::create_symlink(temp_.path() / "Reader" / "module.js", temp_.path() / "Reader" / "alias.js");
  // Each is refused: escaping upward, a dot segment even when it returns inside, an absolute path,
  // a directory, a linked directory, a linked file, an empty component and a missing file.
  for (const char* path : {"../Reader/module.js", "Reader/../Reader/module.js", "/etc/passwd", "Reader/",
                           "Linked/module.js", "Reader/alias.js", "Reader//module.js", "Reader/absent.js"}) {
    EXPECT_FALSE(resources().read(path, 1024)) << path;
  }
}

}  // namespace
}  // namespace jix::platform
