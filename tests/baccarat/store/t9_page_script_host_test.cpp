/*
 * Tests that bindT9PageScriptHost puts the host, in single quotes, in place of every @T9_HOST@
 * marker and leaves text without a marker as it is. They also test that loadT9PageScript reads a
 * template from the resources, drops one final line break, and returns an empty string when the
 * host is refused, the text cannot be decoded, the file is too large or missing.
 */
#include "baccarat/store/t9_page_script_host.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.hpp"

namespace jix::baccarat {
namespace {

TEST(T9PageScriptHost, PutsOnlyALowercaseHostNameIntoEveryMarker) {
  EXPECT_EQ(bindT9PageScriptHost("a=@T9_HOST@;b=@T9_HOST@", "t9.example"), "a='t9.example';b='t9.example'");
  EXPECT_EQ(bindT9PageScriptHost("no marker", "t9.example"), "no marker");
  // Each of these hosts empties the whole result, not just the marker: an empty or uppercase name,
  // a quote, backslash, newline or space, a port, a slash, a leading hyphen or an empty label.
  for (const char* host : {"", "T9.example", "t9.example'", "t9.example\\", "t9.example\n", "t9 example",
                           "t9.example:443", "t9.example/", "-t9.example", "t9..example"}) {
    EXPECT_EQ(bindT9PageScriptHost("@T9_HOST@", host), "") << host;
  }
}

struct TemplateFile {
  const char* name;
  std::string text;  // written as T9/page.js
  const char* host;
  std::string expected;
};

TEST(T9PageScriptHost, LoadsTheTemplateFileWithoutItsFinalLineBreakOrNothing) {
  // The two cap rows make the limit inclusive: exactly kMaxT9PageScriptBytes loads whole, one byte
  // more loads nothing. The lone 0xff byte is not valid UTF-8.
  const TemplateFile cases[] = {
      {"final line break dropped", "a=@T9_HOST@;\n", "t9.example", "a='t9.example';"},
      {"no final line break", "a=@T9_HOST@;", "t9.example", "a='t9.example';"},
      {"only the last of two line breaks", "a=1;\n\n", "t9.example", "a=1;\n"},
      {"a refused host", "a=@T9_HOST@;\n", "t9.example'", ""},
      {"undecodable text", "a='\xff';\n", "t9.example", ""},
      {"at the cap", std::string(kMaxT9PageScriptBytes, ' '), "t9.example", std::string(kMaxT9PageScriptBytes, ' ')},
      {"one byte over the cap", std::string(kMaxT9PageScriptBytes + 1, ' '), "t9.example", ""},
  };
  for (const auto& row : cases) {
    // Each row gets its own directory, so no file from an earlier row is left behind.
    const jix::test::TempDir root;
    std::filesystem::create_directories(root.path() / "T9");
    // Binary mode writes the line breaks byte for byte, which the line break rows depend on.
    std::ofstream(root.path() / "T9/page.js", std::ios::binary) << row.text;
    EXPECT_EQ(loadT9PageScript(platform::Resources(root.path().string()), "T9/page.js", row.host), row.expected)
        << row.name;
  }
  // With no T9/page.js under the root, the result is empty.
  const jix::test::TempDir empty;
  EXPECT_EQ(loadT9PageScript(platform::Resources(empty.path().string()), "T9/page.js", "t9.example"), "");
}

}  // namespace
}  // namespace jix::baccarat
