#include "platform/url.hpp"

#include <gtest/gtest.h>

#include "platform/web/web_types.hpp"

#include <optional>
#include <string>
#include <vector>

namespace jix::platform {

// Found by argument-dependent lookup, so failures show the parts instead of raw bytes.
static void PrintTo(const Url& url, std::ostream* out) {
  const auto optional = [](const auto& value) {
    if (!value) return std::string("-");
    if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, int>)
      return std::to_string(*value);
    else
      return "\"" + *value + "\"";
  };
  *out << "{scheme=" << url.scheme << " user=" << optional(url.user) << " password=" << optional(url.password)
       << " host=" << url.host << " port=" << optional(url.port) << " path=" << url.path
       << " query=" << optional(url.query) << " fragment=" << optional(url.fragment) << "}";
}

namespace {

struct ParseCase {
  const char* name;
  std::string text;
  std::optional<Url> expected;
};

void PrintTo(const ParseCase& row, std::ostream* out) { *out << row.name; }

class UrlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UrlParse, GivesTheExpectedPartsOrRefuses) { EXPECT_EQ(Url::parse(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Table, UrlParse,
    ::testing::Values(
        ParseCase{"PlainHttps", "https://example.com/a/b",
                  Url{.scheme = "https", .host = "example.com", .path = "/a/b"}},
        ParseCase{"ExplicitDefaultPortIsKept", "https://example.com:443/",
                  Url{.scheme = "https", .host = "example.com", .port = 443, .path = "/"}},
        ParseCase{"UppercaseSchemeAndHostAreLowered", "HTTP://Games.EXAMPLE:8080",
                  Url{.scheme = "http", .host = "games.example", .port = 8080, .path = "/"}},
        ParseCase{"InternationalHostBecomesAscii",
                  "https://B\xC3\x9C"
                  "CHER.Example/",
                  Url{.scheme = "https", .host = "xn--bcher-kva.example", .path = "/"}},
        ParseCase{"UserinfoIsDecoded", "https://alice:p%40ss@example.com/",
                  Url{.scheme = "https", .user = "alice", .password = "p@ss", .host = "example.com", .path = "/"}},
        ParseCase{"Ipv6HostLosesItsBrackets", "https://[2001:DB8::1]:8443/x",
                  Url{.scheme = "https", .host = "2001:db8::1", .port = 8443, .path = "/x"}},
        ParseCase{
            "QueryAndFragmentStayAsInTheText", "https://example.com/p?a=%41%2f+b&c#F%41?x",
            Url{.scheme = "https", .host = "example.com", .path = "/p", .query = "a=%41%2f+b&c", .fragment = "F%41?x"}},
        ParseCase{"EmptyQueryIsNotAbsent", "https://example.com?",
                  Url{.scheme = "https", .host = "example.com", .path = "/", .query = ""}},
        ParseCase{"DotSegmentsAreRemovedFromThePath", "https://example.com/a/./b/../../c%2Fd",
                  Url{.scheme = "https", .host = "example.com", .path = "/c%2Fd"}},
        ParseCase{"DottedQuadHost", "http://192.168.0.1/", Url{.scheme = "http", .host = "192.168.0.1", .path = "/"}},
        ParseCase{"NonSpecialSchemeWithoutHost", "about:blank", Url{.scheme = "about", .path = "blank"}},
        ParseCase{"RelativePathRefused", "/a/b", std::nullopt},
        ParseCase{"SchemeRelativeRefused", "//example.com/a", std::nullopt},
        ParseCase{"EmptyTextRefused", "", std::nullopt},
        ParseCase{"SpaceRefused", "https://example.com/a b", std::nullopt},
        ParseCase{"ControlCharacterRefused", "https://example.com/\t", std::nullopt},
        ParseCase{"BackslashInPathRefused", "https://example.com\\evil.example/", std::nullopt},
        ParseCase{"BadEscapeRefused", "https://example.com/?q=%zz", std::nullopt},
        ParseCase{"PortOutOfRangeRefused", "https://example.com:65536/", std::nullopt},
        ParseCase{"HttpsWithoutHostRefused", "https:///path", std::nullopt},
        // A colon escaped in a host name is not an IPv6 literal, though GLib hands both back alike.
        ParseCase{"EscapedColonInHostRefused", "wss://0x006c%3ab", std::nullopt},
        ParseCase{"EscapedIpv6HostRefused", "https://%3a%3a1/", std::nullopt},
        ParseCase{"SecondAtSignInAuthorityRefused", "https://a@evil.example@good.example/", std::nullopt},
        ParseCase{"EncodedSlashInHostRefused", "https://good.example%2Fevil/", std::nullopt},
        ParseCase{"ShortIpv4NumberRefused", "http://127.1/", std::nullopt},
        ParseCase{"HexIpv4NumberRefused", "http://0x7f.0.0.1/", std::nullopt},
        ParseCase{"LeadingZeroIpv4Refused", "http://010.0.0.1/", std::nullopt},
        ParseCase{"UnclosedIpv6Refused", "https://[::1/", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct OriginCase {
  const char* name;
  const char* text;
  std::optional<int> effectivePort;
  const char* origin;
};

void PrintTo(const OriginCase& row, std::ostream* out) { *out << row.name; }

class UrlOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(UrlOrigin, NamesThePortOnlyWhenItIsNotTheDefault) {
  const auto url = Url::parse(GetParam().text);
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->effectivePort(), GetParam().effectivePort);
  EXPECT_EQ(url->originText(), GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlOrigin,
    ::testing::Values(OriginCase{"HttpsDefault", "https://example.com/x", 443, "https://example.com"},
                      OriginCase{"HttpsExplicitDefault", "https://example.com:443/x", 443, "https://example.com"},
                      OriginCase{"HttpsOtherPort", "https://example.com:8443/x", 8443, "https://example.com:8443"},
                      OriginCase{"HttpDefault", "http://example.com", 80, "http://example.com"},
                      OriginCase{"HttpOn443", "http://example.com:443", 443, "http://example.com:443"},
                      OriginCase{"Ipv6", "https://[::1]:444/", 444, "https://[::1]:444"},
                      OriginCase{"Ipv6Default", "https://[::1]/", 443, "https://[::1]"},
                      OriginCase{"OtherSchemeWithoutPort", "ftp://files.example/", std::nullopt, "ftp://files.example"},
                      OriginCase{"NoHost", "about:blank", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct QueryCase {
  const char* name;
  const char* query;
  std::vector<UrlQueryItem> items;
};

void PrintTo(const QueryCase& row, std::ostream* out) { *out << row.name; }

class UrlQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(UrlQuery, DecodesItemsAsFormsDo) { EXPECT_EQ(Url::decodeQuery(GetParam().query), GetParam().items); }

INSTANTIATE_TEST_SUITE_P(
    Table, UrlQuery,
    ::testing::Values(QueryCase{"Empty", "", {}},
                      QueryCase{"InOrderWithRepeats", "b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
                      QueryCase{"EmptyPiecesSkipped", "&&a=1&", {{"a", "1"}}},
                      QueryCase{"NameWithoutValue", "flag&x=", {{"flag", ""}, {"x", ""}}},
                      QueryCase{"OnlyFirstEqualsSplits", "k=a=b", {{"k", "a=b"}}},
                      QueryCase{"PlusIsSpaceButEncodedPlusIsPlus", "q=a+b%2Bc", {{"q", "a b+c"}}},
                      QueryCase{"EncodedDelimitersStayInTheValue", "q=%26%3D", {{"q", "&="}}},
                      QueryCase{"Utf8Decoded", "%E7%99%BE=%E5%AE%B6", {{"\xE7\x99\xBE", "\xE5\xAE\xB6"}}},
                      QueryCase{"InvalidUtf8Replaced", "q=%FF", {{"q", "\xEF\xBF\xBD"}}},
                      QueryCase{"EncodedNulReplaced",
                                "q=a%00b",
                                {{"q",
                                  "a\xEF\xBF\xBD"
                                  "b"}}},
                      QueryCase{"StrayPercentKept", "q=100%", {{"q", "100%"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Url, QueryValueFindsTheFirstItemOfAName) {
  const auto url = Url::parse("https://example.com/?room=7&room=8&name=%E7%99%BE+x");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->queryValue("room"), "7");
  EXPECT_EQ(url->queryValue("name"), "\xE7\x99\xBE x");
  EXPECT_EQ(url->queryValue("missing"), std::nullopt);
  EXPECT_EQ(url->queryItems().size(), 3u);
}

TEST(PlainHttps, IsHttpsWithoutCredentialsOnTheDefaultPortUnlessAnyPortIsAllowed) {
  struct Row {
    const char* text;
    bool defaultPort;  // isPlainHttps with HttpsPorts::defaultOnly
    bool anyPort;      // isPlainHttps with HttpsPorts::any
    bool onHost;       // isPlainHttpsOn "a.example"
  };
  const Row rows[] = {
      {"https://a.example/", true, true, true},
      {"HTTPS://A.EXAMPLE/", true, true, true},
      {"https://a.example:443/", true, true, true},
      {"https://a.example:8443/", false, true, false},
      {"https://b.example/", true, true, false},
      {"https://a.example.b.example/", true, true, false},
      {"http://a.example/", false, false, false},
      {"http://a.example:443/", false, false, false},
      {"wss://a.example/", false, false, false},
      {"https://user@a.example/", false, false, false},
      {"https://user:secret@a.example/", false, false, false},
      {"https://:secret@a.example/", false, false, false},
      {"https://@a.example/", false, false, false},
  };
  for (const Row& row : rows) {
    const auto url = Url::parse(row.text);
    ASSERT_TRUE(url) << row.text;
    EXPECT_EQ(isPlainHttps(*url, HttpsPorts::defaultOnly), row.defaultPort) << row.text;
    EXPECT_EQ(isPlainHttps(*url, HttpsPorts::any), row.anyPort) << row.text;
    EXPECT_EQ(isPlainHttpsOn(*url, "a.example"), row.onHost) << row.text;
  }
}

TEST(PlainHttps, AnEngineOriginIsHttpsWithNoPortOr443) {
  using web::SecurityOrigin;
  EXPECT_TRUE(isPlainHttps(SecurityOrigin{"https", "a.example", 0}));
  EXPECT_TRUE(isPlainHttps(SecurityOrigin{"https", "a.example", 443}));
  EXPECT_FALSE(isPlainHttps(SecurityOrigin{"https", "a.example", 8443}));
  EXPECT_FALSE(isPlainHttps(SecurityOrigin{"http", "a.example", 0}));
  EXPECT_FALSE(isPlainHttps(SecurityOrigin{"http", "a.example", 443}));
  EXPECT_FALSE(isPlainHttps(SecurityOrigin{"", "", 0}));
}

TEST(PlainHttps, AFrameAgreesWithAnOriginOnlyByItsExactHttpsOriginText) {
  struct Row {
    const char* name;
    const char* frame;
    std::string_view origin;
    bool expected;
  };
  const Row rows[] = {
      {"same host", "https://a.example/game?x=1", "https://a.example", true},
      {"host written in capitals", "HTTPS://A.EXAMPLE/", "https://a.example", true},
      {"port 443 written out", "https://a.example:443/", "https://a.example", true},
      {"another port", "https://a.example:8443/", "https://a.example", false},
      {"plain http", "http://a.example/", "https://a.example", false},
      {"user name", "https://user@a.example/", "https://a.example", false},
      {"password", "https://user:secret@a.example/", "https://a.example", false},
      {"another host", "https://b.example/", "https://a.example", false},
      {"origin's host as a prefix", "https://a.example.b.example/", "https://a.example", false},
      {"origin's host as a suffix", "https://xa.example/", "https://a.example", false},
      {"origin with a slash", "https://a.example/", "https://a.example/", false},
      {"origin naming port 443", "https://a.example/", "https://a.example:443", false},
      {"origin in capitals", "https://a.example/", "https://A.example", false},
      {"origin of another scheme", "https://a.example/", "http://a.example", false},
      {"empty origin", "https://a.example/", "", false},
  };
  for (const Row& row : rows) {
    const auto url = Url::parse(row.frame);
    ASSERT_TRUE(url) << row.name;
    EXPECT_EQ(isPlainHttpsAt(*url, row.origin), row.expected) << row.name;
  }
  // A URL without a host never agrees, not even with the bare prefix.
  EXPECT_FALSE(isPlainHttpsAt(Url{.scheme = "https", .path = "/"}, kHttpsOriginPrefix));
}

}  // namespace
}  // namespace jix::platform
