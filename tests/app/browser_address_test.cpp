#include "app/browser_address.hpp"

#include <gtest/gtest.h>

#include <string>

namespace jix {
namespace {

using platform::Url;

const BrowserAddressHosts kHosts{
    .portalHosts = {"portal.test", "www.portal.test", "m.portal.test", "t9-portal.test"},
    .t9LegacyGameHost = "t9-legacy.test",
};

std::optional<std::string> textOf(const std::optional<Url>& url) {
  if (!url) {
    return std::nullopt;
  }
  return BrowserAddress::text(*url);
}

std::string repeated(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) {
    result += text;
  }
  return result;
}

Url urlOf(const std::string& text) {
  auto url = Url::parse(text);
  EXPECT_TRUE(url) << text;
  return url.value_or(Url{});
}

struct TextCase {
  const char* name;
  std::string input;
  std::optional<std::string> expected;
};

TEST(BrowserAddress, ParsesTypedTextIntoHttpsUrlsOnly) {
  const TextCase cases[] = {
      {"bare host gets https", "example.com", "https://example.com/"},
      {"surrounding white space trimmed", " \t example.com/a?q=1 \n", "https://example.com/a?q=1"},
      {"ideographic spaces trimmed", "\u3000example.com\u3000", "https://example.com/"},
      {"full https address kept", "https://example.com:8443/a/b?x=1#top", "https://example.com:8443/a/b?x=1#top"},
      {"scheme in capitals", "HTTPS://Example.com/", "https://example.com/"},
      {"empty", "", std::nullopt},
      {"only white space", " \n\t ", std::nullopt},
      {"space inside", "exa mple.com", std::nullopt},
      {"tab inside", "example.com/a\tb", std::nullopt},
      {"no-break space inside", "example.com/a\u00a0b", std::nullopt},
      {"ideographic space inside", "example.com/a\u3000b", std::nullopt},
      {"host with port but no scheme", "example.com:8080", std::nullopt},
      {"http", "http://example.com/", std::nullopt},
      {"javascript", "javascript:alert(1)", std::nullopt},
      {"file", "file:///etc/passwd", std::nullopt},
      {"host ending in a dot", "https://example.com./", std::nullopt},
      {"bare host ending in a dot", "example.com.", std::nullopt},
      {"user name", "https://user@example.com/", std::nullopt},
      {"user and password", "https://user:secret@example.com/", std::nullopt},
      {"empty user information", "https://@example.com/", std::nullopt},
      {"no host", "https:///path", std::nullopt},
      {"scheme without authority", "https:example.com", std::nullopt},
      {"bad escape", "https://example.com/%zz", std::nullopt},
      {"invalid UTF-8", "example.com/\xff", std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(textOf(BrowserAddress::parse(row.input)), row.expected) << row.name;
  }
}

TEST(BrowserAddress, DisplaysHostPortAndPathButNeverQueryOrFragment) {
  const TextCase cases[] = {
      {"root path shows only the host", "https://example.com/", "https://example.com"},
      {"path shown", "https://example.com/a/b", "https://example.com/a/b"},
      {"explicit port shown", "https://example.com:8443/a", "https://example.com:8443/a"},
      {"default port named in the text shown", "https://example.com:443/", "https://example.com:443"},
      {"query and fragment hidden", "https://example.com/a?token=1#x", "https://example.com/a"},
      {"other scheme shown as https", "http://example.com/a", "https://example.com/a"},
      {"IPv6 host in brackets", "https://[::1]:8443/a", "https://[::1]:8443/a"},
      {"page without host", "about:blank", ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(BrowserAddress::display(urlOf(row.input)), row.expected) << row.name;
  }
  EXPECT_EQ(BrowserAddress::display(std::nullopt), "");
}

TEST(BrowserAddress, RecognisesExactlyTheConfiguredPortalHosts) {
  for (const auto& host : kHosts.portalHosts) {
    EXPECT_TRUE(BrowserAddress::isGamePortal(kHosts, host)) << host;
  }
  for (const std::string host : {"Portal.test", "portal.test.", "evil-portal.test", "portal.test.evil", ""}) {
    EXPECT_FALSE(BrowserAddress::isGamePortal(kHosts, host)) << host;
  }
}

TEST(BrowserAddress, KeepsOnlyARecoverablePortalPage) {
  const TextCase cases[] = {
      {"portal root", "https://portal.test/", "https://portal.test/"},
      {"any portal host", "https://t9-portal.test/x", "https://t9-portal.test/"},
      {"category page with its platform id", "https://www.portal.test/Categories/Live-2?gamePlatformId=12345678",
       "https://www.portal.test/Categories/Live-2?gamePlatformId=12345678"},
      {"other items and fragment dropped", "https://portal.test/Categories/Slot?a=1&gamePlatformId=7&b=2#top",
       "https://portal.test/Categories/Slot?gamePlatformId=7"},
      {"escaped platform id decoded", "https://portal.test/Categories/Slot?gamePlatformId=%37",
       "https://portal.test/Categories/Slot?gamePlatformId=7"},
      {"nine-digit platform id dropped", "https://portal.test/Categories/Slot?gamePlatformId=123456789",
       "https://portal.test/Categories/Slot"},
      {"two platform ids both dropped", "https://portal.test/Categories/Slot?gamePlatformId=1&gamePlatformId=2",
       "https://portal.test/Categories/Slot"},
      {"platform id without value dropped", "https://portal.test/Categories/Slot?gamePlatformId",
       "https://portal.test/Categories/Slot"},
      {"signed platform id dropped", "https://portal.test/Categories/Slot?gamePlatformId=-1",
       "https://portal.test/Categories/Slot"},
      {"other page goes to the root without query", "https://portal.test/Account?gamePlatformId=1",
       "https://portal.test/"},
      {"nested category goes to the root", "https://portal.test/Categories/a/b", "https://portal.test/"},
      {"empty category goes to the root", "https://portal.test/Categories/", "https://portal.test/"},
      {"category in lower case goes to the root", "https://portal.test/categories/Slot", "https://portal.test/"},
      {"category with an underscore goes to the root", "https://portal.test/Categories/a_b", "https://portal.test/"},
      {"port 443 accepted and dropped", "https://portal.test:443/", "https://portal.test/"},
      {"upper-case host lowercased", "https://PORTAL.TEST/", "https://portal.test/"},
      {"port 8443", "https://portal.test:8443/", std::nullopt},
      {"http", "http://portal.test/", std::nullopt},
      {"user name", "https://u@portal.test/", std::nullopt},
      {"another host", "https://example.com/", std::nullopt},
      {"sub-domain of a portal host", "https://x.portal.test/", std::nullopt},
  };
  for (const auto& row : cases) {
    const auto recovery = BrowserAddress::portalRecoveryURL(kHosts, urlOf(row.input));
    EXPECT_EQ(textOf(recovery), row.expected) << row.name;
    // A recovered page is its own canonical form, which the session relies on to reconnect.
    if (recovery) {
      EXPECT_EQ(BrowserAddress::portalRecoveryURL(kHosts, recovery), recovery) << row.name;
      EXPECT_EQ(Url::parse(BrowserAddress::text(*recovery)), recovery) << row.name;
    }
  }
  EXPECT_EQ(BrowserAddress::portalRecoveryURL(kHosts, std::nullopt), std::nullopt);
  Url upperScheme = urlOf("https://portal.test/");
  upperScheme.scheme = "HTTPS";
  EXPECT_EQ(textOf(BrowserAddress::portalRecoveryURL(kHosts, upperScheme)), "https://portal.test/");
}

TEST(BrowserAddress, RewritesTheT9MobileTablePageIntoTheDesktopPage) {
  const std::string base = "https://t9-legacy.test/VideoBaccarat/index_Mobile.html";
  const std::string desktop = "https://t9-legacy.test/VideoBaccarat/index.html";
  const TextCase cases[] = {
      {"platform Mobile becomes PC and forcePlatform is appended", base + "?platform=Mobile&lang=zh",
       desktop + "?platform=PC&lang=zh&forcePlatform=true"},
      {"no query", base, desktop + "?forcePlatform=true"},
      {"empty query", base + "?", desktop + "?forcePlatform=true"},
      {"double-slash path", "https://t9-legacy.test//VideoBaccarat/index_Mobile.html?platform=Mobile",
       desktop + "?platform=PC&forcePlatform=true"},
      {"platform PC kept", base + "?platform=PC", desktop + "?platform=PC&forcePlatform=true"},
      {"forcePlatform false forced", base + "?forcePlatform=false&x=1", desktop + "?forcePlatform=true&x=1"},
      {"forcePlatform true kept", base + "?x=1&forcePlatform=true", desktop + "?x=1&forcePlatform=true"},
      {"unityApp true becomes false", base + "?unityApp=true&platform=Mobile",
       desktop + "?unityApp=false&platform=PC&forcePlatform=true"},
      {"unityApp false kept", base + "?unityApp=false", desktop + "?unityApp=false&forcePlatform=true"},
      {"other components keep order, encoding and empties",
       base + "?a=%41%20b&&platform=Mobile&c=", desktop + "?a=%41%20b&&platform=PC&c=&forcePlatform=true"},
      {"port 443 and fragment kept", "https://t9-legacy.test:443/VideoBaccarat/index_Mobile.html?platform=Mobile#v",
       "https://t9-legacy.test:443/VideoBaccarat/index.html?platform=PC&forcePlatform=true#v"},
      {"two platform items", base + "?platform=Mobile&platform=Mobile", std::nullopt},
      {"platform in lower case", base + "?platform=mobile", std::nullopt},
      {"platform without value", base + "?platform", std::nullopt},
      {"platform empty", base + "?platform=", std::nullopt},
      {"Mobile spelled with escapes", base + "?platform=%4Dobile", std::nullopt},
      {"platform name spelled with escapes", base + "?%70latform=Mobile", std::nullopt},
      {"two forcePlatform items", base + "?forcePlatform=true&forcePlatform=true", std::nullopt},
      {"forcePlatform neither true nor false", base + "?forcePlatform=1", std::nullopt},
      {"forcePlatform false spelled with escapes", base + "?forcePlatform=%66alse", std::nullopt},
      {"unityApp neither true nor false", base + "?unityApp=yes", std::nullopt},
      {"two unityApp items", base + "?unityApp=false&unityApp=true", std::nullopt},
      {"already the desktop page", desktop + "?platform=PC&forcePlatform=true", std::nullopt},
      {"other path", "https://t9-legacy.test/VideoBaccarat/index_mobile.html", std::nullopt},
      {"http", "http://t9-legacy.test/VideoBaccarat/index_Mobile.html", std::nullopt},
      {"port 8443", "https://t9-legacy.test:8443/VideoBaccarat/index_Mobile.html", std::nullopt},
      {"user name", "https://u@t9-legacy.test/VideoBaccarat/index_Mobile.html", std::nullopt},
      {"another host", "https://t9-portal.test/VideoBaccarat/index_Mobile.html", std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(textOf(BrowserAddress::t9DesktopURL(kHosts, urlOf(row.input))), row.expected) << row.name;
  }
  // Parsed hosts are always lower case; a host in another case is not the configured one.
  Url upperHost = urlOf(base);
  upperHost.host = "T9-Legacy.test";
  EXPECT_EQ(BrowserAddress::t9DesktopURL(kHosts, upperHost), std::nullopt);
}

TEST(BrowserAddress, WritesTheDesktopUserAgentOnlyForABoundedMacintoshAgent) {
  const std::string safari =
      "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0";
  std::string exact = "Macintosh Mac OS ";
  exact += std::string(512 - exact.size(), 'x');
  const TextCase cases[] = {
      {"Macintosh agent", safari,
       "Mozilla/5.0 (Macintosh; Intel macOS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0"},
      {"every occurrence replaced", "Macintosh Mac OS; Mac OS;Mac OSX", "Macintosh macOS; macOS;macOSX"},
      {"without Mac OS unchanged", "Macintosh; mac os", "Macintosh; mac os"},
      {"512 bytes accepted", exact, "Macintosh macOS " + std::string(512 - 17, 'x')},
      {"513 bytes refused", exact + "x", std::nullopt},
      {"multi-byte text of 512 bytes accepted", "Macintosh" + repeated("新", 167) + "xx",
       "Macintosh" + repeated("新", 167) + "xx"},
      {"multi-byte text of 513 bytes refused", "Macintosh" + repeated("新", 168), std::nullopt},
      {"without Macintosh", "Mozilla/5.0 (X11; Linux x86_64) Mac OS", std::nullopt},
      {"line feed", "Macintosh\nX-Evil: 1", std::nullopt},
      {"carriage return and line feed", "Macintosh\r\nX-Evil: 1", std::nullopt},
      {"carriage return", "Macintosh\r", std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(BrowserAddress::t9DesktopUserAgent(row.input), row.expected) << row.name;
  }
}

TEST(BrowserAddress, WritesUrlsBackAsText) {
  for (const std::string text :
       {"https://example.com/", "https://example.com:8443/a%20b?x=%41&&y#f%41", "https://[::1]:8443/", "about:blank"}) {
    EXPECT_EQ(BrowserAddress::text(urlOf(text)), text);
  }
  Url withUser = urlOf("https://example.com/");
  withUser.user = "a b:c";
  withUser.password = "p@ss";
  EXPECT_EQ(BrowserAddress::text(withUser), "https://a%20b%3Ac:p%40ss@example.com/");
}

TEST(BrowserAddress, TakesItsHostsFromTheSiteConfiguration) {
  platform::SiteConfig sites;
  sites.portalHosts = {"a.test", "b.test", "c.test", "d.test"};
  sites.t9LegacyGameHost = "t9.test";
  const auto hosts = BrowserAddressHosts::from(sites);
  EXPECT_EQ(hosts.portalHosts, sites.portalHosts);
  EXPECT_EQ(hosts.t9LegacyGameHost, "t9.test");
}

}  // namespace
}  // namespace jix
