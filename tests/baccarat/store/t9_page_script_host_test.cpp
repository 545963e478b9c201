#include "baccarat/store/t9_page_script_host.hpp"

#include <gtest/gtest.h>

namespace jix::baccarat {
namespace {

TEST(T9PageScriptHost, PutsOnlyALowercaseHostNameIntoEveryMarker) {
  EXPECT_EQ(bindT9PageScriptHost("a=@T9_HOST@;b=@T9_HOST@", "t9.example"), "a='t9.example';b='t9.example'");
  EXPECT_EQ(bindT9PageScriptHost("no marker", "t9.example"), "no marker");
  for (const char* host : {"", "T9.example", "t9.example'", "t9.example\\", "t9.example\n", "t9 example",
                           "t9.example:443", "t9.example/", "-t9.example", "t9..example"}) {
    EXPECT_EQ(bindT9PageScriptHost("@T9_HOST@", host), "") << host;
  }
}

}  // namespace
}  // namespace jix::baccarat
