#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources.hpp"

// The configuration the system is built with: the build-time values and the site configuration
// (`config/sites.json` among the resources), which stands in for values compiled into the
// original program. Both are read once at start; nothing here comes from the environment.
namespace jix::platform {

// The folder, under the user's data directory, that holds the profile directories ("members/").
// Existing profiles live under this name, so it never changes.
inline constexpr std::string_view kApplicationDataFolder = "VovazerizOvrinJIX-AppleBeta";

// The application's folders of this user: `$XDG_DATA_HOME` (by default ~/.local/share) and
// `$XDG_CACHE_HOME` (by default ~/.cache), each with kApplicationDataFolder. The data folder holds
// the profile directories and the web engine's website data, the cache folder only what may be
// thrown away. GLib reads both variables once per process.
std::string applicationDataFolder();
std::string applicationCacheFolder();

// The eight live-baccarat game origins, by role.
struct BaccaratOrigins {
  std::string t9Production;
  std::string t9LegacyTest;
  std::string t9H5Test;
  std::string dgMain;
  std::string dgMobile;
  std::string dgCdn;
  std::string mtFirst;
  std::string mtSecond;
};

struct SiteConfig {
  std::string defaultPortalUrl;          // https URL whose path is "/"
  std::vector<std::string> portalHosts;  // exactly four lowercase host names
  std::string t9LegacyGameHost;
  std::string t9StageHost;
  std::string atgGameOrigin;            // "https://" + host
  std::string thirdSlotGameOrigin;      // "https://" + host
  std::string thorSiteOrigin;           // "https://" + host
  std::string rsgGameWebOriginPattern;  // anchored regular expression over a whole origin
  // The first label of the RSG resource host that serves the public game scripts, and the
  // expected SHA-256 (64 lowercase hex digits) of each supported game's script by game id. Both
  // may be left out: then no RSG game source verifies and no RSG message is read.
  std::string rsgResourceHostLabel;
  std::map<std::string, std::string> rsgBundleDigests;
  std::string radarServiceOrigin;
  std::string radarStreamOrigin;
  BaccaratOrigins baccaratOrigins;

  // Caps the file before it is decoded; the real one is about 1 KB.
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;

  // Decodes and validates the whole file; a single bad or unknown key rejects it, because a
  // half-understood site list would let the reader run on the wrong origins. `error` gets one
  // English line naming the key.
  static std::optional<SiteConfig> decode(std::string_view json, std::string* error);
};

struct BuildInfo {
  std::string appId;
  std::string portalUrl;               // empty: the site configuration's default portal
  std::string readerSourcesDirectory;  // empty: the resources' Reader folder
  std::string version;
  std::string buildNumber;

  // The values CMake compiled in.
  static BuildInfo compiled();
};

class AppConfig {
 public:
  AppConfig(BuildInfo build, SiteConfig sites) : build_(std::move(build)), sites_(std::move(sites)) {}

  // Reads `config/sites.json` from the resources with the compiled build values. Returns
  // nullopt and a one-line English message when the file is missing or invalid; the application
  // reports that line and stops.
  static std::optional<AppConfig> load(const Resources& resources, std::string* error);

  [[nodiscard]] const BuildInfo& build() const { return build_; }
  [[nodiscard]] const SiteConfig& sites() const { return sites_; }

  // The portal the open-game-website action opens: the build's portal URL when set, else the
  // site configuration's default.
  [[nodiscard]] const std::string& portalUrl() const;

 private:
  BuildInfo build_;
  SiteConfig sites_;
};

}  // namespace jix::platform
