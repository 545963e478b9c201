/*
 * Builds the eight origin rows by pairing a compile-time description of each role with the origin
 * string read from the configuration. It answers which row an origin belongs to, and whether a
 * frame's address is one of that row's table pages or its root page. Rows are stored in role
 * order, so both row() and historyFileName() index by the role's numeric value.
 */
#include "baccarat/store/baccarat_origin_table.hpp"

#include <algorithm>

namespace jix::baccarat {

namespace {

using Role = BaccaratOriginRole;
using Origins = platform::BaccaratOrigins;

constexpr std::array<std::string_view, 3> kT9ProductionPages{
    BaccaratOriginTable::kLegacyClientPath, "/VideoBaccarat/index_Mobile.html",
    // The production client links its mobile page with a doubled slash; the test clients do not.
    "//VideoBaccarat/index_Mobile.html"};
// The test origins' page list, which lacks the production client's doubled-slash path.
constexpr std::array<std::string_view, 2> kT9Pages{BaccaratOriginTable::kLegacyClientPath,
                                                   "/VideoBaccarat/index_Mobile.html"};
constexpr std::array<std::string_view, 2> kDGPages{"/ddnewpc/index.html", "/ddnewwap/index.html"};
constexpr std::array<std::string_view, 1> kMTPages{"/"};

// The part of a row known at compile time; `origin` points to the member of the configuration that
// holds this role's origin.
struct FixedRow {
  Role role;
  std::string Origins::*origin;
  std::string_view historyFileName;
  JixBaccaratPlatform platform;
  bool wallet;
  bool legacy;
  bool visibleGame;
  std::span<const std::string_view> tablePaths;
};

constexpr JixBaccaratPlatform kT9 = JixBaccaratPlatform::t9;
constexpr JixBaccaratPlatform kDG = JixBaccaratPlatform::dg;
constexpr JixBaccaratPlatform kMT = JixBaccaratPlatform::mt;

// In the order of the roles.
const std::array<FixedRow, 8> kRows{{
    // role, origin, history file, platform, wallet, legacy, visible game, table pages
    {Role::t9Production, &Origins::t9Production, "t9-public-production-v1.json", kT9, true, true, true,
     kT9ProductionPages},
    {Role::t9LegacyTest, &Origins::t9LegacyTest, "t9-public-test-legacy-v1.json", kT9, false, true, false, kT9Pages},
    {Role::t9H5Test, &Origins::t9H5Test, "t9-public-test-h5-v1.json", kT9, false, false, true, kT9Pages},
    {Role::dgMain, &Origins::dgMain, "dg-public-production-v1.json", kDG, true, false, false, kDGPages},
    {Role::dgMobile, &Origins::dgMobile, "dg-public-production-mobile-v1.json", kDG, true, false, false, kDGPages},
    {Role::dgCdn, &Origins::dgCdn, "dg-public-production-cloudfront-v1.json", kDG, true, false, false, kDGPages},
    {Role::mtFirst, &Origins::mtFirst, "mt-public-production-v1.json", kMT, true, false, false, kMTPages},
    {Role::mtSecond, &Origins::mtSecond, "mt-public-production-gsb-v1.json", kMT, true, false, false, kMTPages},
}};

}  // namespace

// kRows lists roles in enum order, so rows_[index] holds the row of role `index`; reordering kRows
// would break row() and historyFileName().
BaccaratOriginTable::BaccaratOriginTable(const platform::BaccaratOrigins& origins) {
  for (std::size_t index = 0; index < kRows.size(); ++index) {
    const FixedRow& fixed = kRows[index];
    const std::string& origin = origins.*fixed.origin;
    // A parse failure leaves the host empty rather than failing construction.
    const auto url = platform::Url::parse(origin);
    rows_[index] = Row{fixed.role,
                       origin,
                       url ? url->host : std::string(),
                       fixed.historyFileName,
                       fixed.platform,
                       fixed.wallet,
                       fixed.legacy,
                       fixed.visibleGame,
                       fixed.tablePaths};
  }
}

const BaccaratOriginTable::Row* BaccaratOriginTable::find(std::string_view origin) const {
  const auto found = std::find_if(rows_.begin(), rows_.end(),
                                  [origin](const Row& row) { return !row.origin.empty() && row.origin == origin; });
  return found == rows_.end() ? nullptr : &*found;
}

// Static and read from kRows, so a file name is available without any configuration.
std::string_view BaccaratOriginTable::historyFileName(BaccaratOriginRole role) {
  return kRows[static_cast<std::size_t>(role)].historyFileName;
}

bool BaccaratOriginTable::isTablePage(const platform::Url& url, const Row& row) {
  // The path must equal a listed path exactly and case-sensitively; for T9 production both
  // "/VideoBaccarat/index_Mobile.html" and "//VideoBaccarat/index_Mobile.html" pass.
  return platform::isPlainHttpsOn(url, row.host) &&
         std::find(row.tablePaths.begin(), row.tablePaths.end(), url.path) != row.tablePaths.end();
}

bool BaccaratOriginTable::isVisibleGamePage(const platform::Url& url, const Row& row) {
  // Only the root path "/" qualifies, and only for rows flagged for the visible game: T9
  // production and T9 H5 test.
  return row.visibleGame && platform::isPlainHttpsOn(url, row.host) && url.path == "/";
}

}  // namespace jix::baccarat
