/*
 * Reads the imitation site pages from the fixture folder, whose path JIX_SITE_FIXTURES_DIR fixes
 * at build time; withSiteLibrary reads each file of its lib folder through sitePage.
 */
#include "support/site_fixtures.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace jix::test {

std::filesystem::path siteFixturesDirectory() { return JIX_SITE_FIXTURES_DIR; }

std::string sitePage(std::string_view relativePath) {
  const std::filesystem::path path = siteFixturesDirectory() / relativePath;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "no imitation page " << path;
    return {};
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::map<std::string, std::string> withSiteLibrary(std::map<std::string, std::string> pages) {
  // emplace keeps any page the caller already placed at the same /lib/ path.
  for (const auto& entry : std::filesystem::directory_iterator(siteFixturesDirectory() / "lib")) {
    const std::string name = entry.path().filename().string();
    pages.emplace("/lib/" + name, sitePage("lib/" + name));
  }
  return pages;
}

}  // namespace jix::test
