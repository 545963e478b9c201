#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

// The imitation game sites: real HTML and script files under tests/fixtures/sites/, served by the
// engine tests on loopback and by the lab under real-looking host names, so both see one set of
// pages. A page names the shared scripts it uses by absolute path (`/lib/<name>.js`), which every
// host serves from the folder's `lib/`.
namespace jix::test {

// The folder in the source tree that holds the pages.
[[nodiscard]] std::filesystem::path siteFixturesDirectory();

// The text of the file at `relativePath` under that folder ("t9/h5-table.html", "lib/shoe.js").
// Fails the calling test (and returns an empty text) when it cannot be read, so a page renamed
// without its test shows as that, not as a page that never reports.
[[nodiscard]] std::string sitePage(std::string_view relativePath);

// `pages` (path to text, as the loopback server serves them) with every shared page script of the
// folder's `lib/` added under `/lib/<name>`, as every host of the lab serves them.
[[nodiscard]] std::map<std::string, std::string> withSiteLibrary(std::map<std::string, std::string> pages);

}  // namespace jix::test
