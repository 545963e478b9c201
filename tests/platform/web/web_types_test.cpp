/*
 * Tests the value types shared by the web layer. It covers SecurityOrigin printing, port
 * resolution, equality and parsing from a URL, then FrameRef equality and hashing, ContentWorld
 * validity and the rule for argument names. The origin and URL tables are parameterised, with rows
 * named by PrintTo and the name generator; the rest are plain tests. The tables show that port 0
 * stands for the scheme's default and that equality compares effective ports.
 */
#include "platform/web/web_types.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <unordered_set>

namespace jix::platform::web {
namespace {

// effectivePort is the port after 0 is resolved to the scheme default, or 0 when the scheme has
// none; usesDefaultPort tells whether toString leaves the port out.
struct OriginCase {
  const char* name;
  SecurityOrigin origin;
  const char* text;
  std::uint16_t effectivePort;
  bool usesDefaultPort;
};

void PrintTo(const OriginCase& row, std::ostream* out) { *out << row.name; }

// The gopher row shows that a scheme with no default resolves 0 to 0 and still counts as default;
// the about row shows that an empty host prints as null.
const OriginCase kOriginCases[] = {
    {"HttpsWithoutPort", {"https", "example.test", 0}, "https://example.test", 443, true},
    {"HttpsWithDefaultPortSpelledOut", {"https", "example.test", 443}, "https://example.test", 443, true},
    {"HttpsOnAnotherPort", {"https", "example.test", 8443}, "https://example.test:8443", 8443, false},
    {"HttpWithoutPort", {"http", "example.test", 0}, "http://example.test", 80, true},
    {"HttpOn443IsNotDefault", {"http", "example.test", 443}, "http://example.test:443", 443, false},
    {"Ipv4Literal", {"https", "127.0.0.1", 0}, "https://127.0.0.1", 443, true},
    {"Ipv6LiteralIsBracketed", {"https", "::1", 8443}, "https://[::1]:8443", 8443, false},
    {"UnknownSchemeHasNoDefault", {"gopher", "example.test", 0}, "gopher://example.test", 0, true},
    {"AboutBlankHasNoOrigin", {"about", "", 0}, "null", 0, true},
};

class SecurityOriginTable : public testing::TestWithParam<OriginCase> {};

TEST_P(SecurityOriginTable, PrintsTextAndResolvesPort) {
  const auto& row = GetParam();
  EXPECT_EQ(row.origin.toString(), row.text);
  EXPECT_EQ(row.origin.effectivePort(), row.effectivePort);
  EXPECT_EQ(row.origin.usesDefaultPort(), row.usesDefaultPort);
}

INSTANTIATE_TEST_SUITE_P(Origins, SecurityOriginTable, testing::ValuesIn(kOriginCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Equality goes by effective port, not by the stored field, so 0 and 443 match under https.
TEST(SecurityOrigin, DefaultPortSpelledOutIsTheSameOriginButOtherPortsAreNot) {
  EXPECT_EQ((SecurityOrigin{"https", "a.test", 0}), (SecurityOrigin{"https", "a.test", 443}));
  EXPECT_NE((SecurityOrigin{"https", "a.test", 0}), (SecurityOrigin{"https", "a.test", 8443}));
  EXPECT_NE((SecurityOrigin{"https", "a.test", 0}), (SecurityOrigin{"http", "a.test", 0}));
  EXPECT_NE((SecurityOrigin{"https", "a.test", 0}), (SecurityOrigin{"https", "b.test", 0}));
  // http's default is 80, so an explicit 443 there is a different origin from https.
  EXPECT_NE((SecurityOrigin{"http", "a.test", 443}), (SecurityOrigin{"https", "a.test", 443}));
}

// expected is nullopt when the text is not an absolute URL, and then fromUrl must return no value.
struct UrlCase {
  const char* name;
  const char* url;
  std::optional<SecurityOrigin> expected;
};

void PrintTo(const UrlCase& row, std::ostream* out) { *out << row.name; }

// The parser keeps the port as written, lower-cases the scheme and drops user info; schemes with
// no authority give an empty host.
const UrlCase kUrlCases[] = {
    {"HttpsPage", "https://localhost/frame?x=1", SecurityOrigin{"https", "localhost", 0}},
    {"ExplicitPortIsKept", "https://127.0.0.1:8443/", SecurityOrigin{"https", "127.0.0.1", 8443}},
    {"SchemeIsLowerCased", "HTTPS://localhost/", SecurityOrigin{"https", "localhost", 0}},
    {"UserInfoIsNotPartOfTheOrigin", "https://user:pw@a.test/", SecurityOrigin{"https", "a.test", 0}},
    {"AboutBlankHasNoHost", "about:blank", SecurityOrigin{"about", "", 0}},
    {"DataUrlHasNoHost", "data:text/html,hi", SecurityOrigin{"data", "", 0}},
    {"RelativeTextIsNoUrl", "/just/a/path", std::nullopt},
    {"EmptyTextIsNoUrl", "", std::nullopt},
};

class SecurityOriginFromUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(SecurityOriginFromUrl, TakesSchemeHostAndExplicitPort) {
  const auto& row = GetParam();
  const auto origin = SecurityOrigin::fromUrl(row.url);
  // ASSERT ends the row when only one side holds a value, so expected is dereferenced below only
  // when both hold one.
  ASSERT_EQ(origin.has_value(), row.expected.has_value());
  // Fields are compared one by one rather than with ==, since == treats port 0 and an explicit
  // default port as equal and would hide a parser that fills in the default.
  if (origin) {
    EXPECT_EQ(origin->scheme, row.expected->scheme);
    EXPECT_EQ(origin->host, row.expected->host);
    EXPECT_EQ(origin->port, row.expected->port);
  }
}

INSTANTIATE_TEST_SUITE_P(Urls, SecurityOriginFromUrl, testing::ValuesIn(kUrlCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameRef, FramesWithTheSameIdInDifferentWebViewsAreDifferent) {
  // 4294967297 is 2^32 + 1, whose low 32 bits equal 1, the id used for the third frame below.
  const FrameRef first{WebViewId{1}, 4294967297ULL};
  const FrameRef second{WebViewId{2}, 4294967297ULL};
  EXPECT_NE(first, second);
  EXPECT_EQ(first, (FrameRef{WebViewId{1}, 4294967297ULL}));
  // Ids beyond 32 bits must not collide when truncated.
  EXPECT_NE(first, (FrameRef{WebViewId{1}, 1ULL}));
  // Putting FrameRefs in an unordered_set needs std::hash<FrameRef>; a size of 3 shows no two were
  // merged.
  const std::unordered_set<FrameRef> set{first, second, FrameRef{WebViewId{1}, 1ULL}};
  EXPECT_EQ(set.size(), 3U);
}

// Isolated names may use letters, digits, dot, hyphen and underscore; an empty name, a space or 65
// characters are refused.
TEST(ContentWorld, AcceptsThePageWorldAndPlainIsolatedNamesOnly) {
  EXPECT_TRUE(ContentWorld::page().isValid());
  EXPECT_TRUE(ContentWorld::isolated("jix.reader-1_a").isValid());
  EXPECT_FALSE(ContentWorld::isolated("").isValid());
  EXPECT_FALSE(ContentWorld::isolated("has space").isValid());
  EXPECT_FALSE(ContentWorld::isolated(std::string(65, 'a')).isValid());
  // Built directly, a page-kind world that carries a name is invalid, so the page world must have
  // no name.
  EXPECT_FALSE((ContentWorld{ContentWorld::Kind::page, "named"}).isValid());
  EXPECT_NE(ContentWorld::page(), ContentWorld::isolated("x"));
}

// The names go into function text, so a name must be an ASCII identifier and not a reserved or
// special word. The bad list covers a leading digit, a hyphen, text that closes the parameter
// list, a space, keywords, this, eval, arguments, await and a non-ASCII letter.
TEST(ArgumentName, AcceptsIdentifiersAndRefusesWhatWouldChangeTheFunctionText) {
  for (const char* good : {"command", "_x", "$y", "a1", "camelCase"}) {
    EXPECT_TRUE(isValidArgumentName(good)) << good;
  }
  for (const char* bad :
       {"", "1a", "a-b", "a){alert(1)}//", "a b", "return", "this", "eval", "arguments", "await", "caf\xc3\xa9"}) {
    EXPECT_FALSE(isValidArgumentName(bad)) << bad;
  }
  // Length has its own limit: 65 letters form a valid identifier yet are refused.
  EXPECT_FALSE(isValidArgumentName(std::string(65, 'a')));
}

}  // namespace
}  // namespace jix::platform::web
