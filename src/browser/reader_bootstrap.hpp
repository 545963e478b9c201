#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app_config.hpp"
#include "platform/resources.hpp"

namespace jix {

// What the reader scripts are built from. Every file is read again at each call: nothing is
// cached, so a module replaced on disk takes effect at the next injection. The resources and the
// site configuration are referenced, not copied: they must outlive the value.
struct ReaderBootstrapConfig {
  // The application's resources: `Reader/<module>.js` and, always, `Symbols/catalog.json`.
  const platform::Resources& resources;
  // The build-time directory that replaces `Reader/` for the modules (never for the catalogue).
  // Used only when it begins with "/" and contains no ".."; otherwise the resources are used.
  std::string readerSourcesDirectory;
  // The allowed game origins, the RSG origin pattern and the ATG game origin.
  const platform::SiteConfig& sites;
  // The T9 video and idle-recovery features of this build.
  bool t9Video = false;

  [[nodiscard]] static ReaderBootstrapConfig from(const platform::AppConfig& config,
                                                  const platform::Resources& resources, bool t9Video) {
    return ReaderBootstrapConfig{resources, config.build().readerSourcesDirectory, config.sites(), t9Video};
  }
};

// Builds the JavaScript the session injects into game pages. Every builder returns nothing rather
// than a partial script when an input is malformed or a file is missing or unreadable.
//
// The reader modules run in the page's own world, after the page's scripts, so every object and
// prototype there may have been prepared by the page. A module builds each body it posts from
// object and array literals holding only values it made itself (strings, numbers, booleans, and
// further literals), and passes it straight to window.webkit.messageHandlers.jixReader.postMessage:
// it never assigns into an object or array the page could reach or has prepared (an assignment
// can run a setter the page put on a prototype), and never puts a page object into a body.
struct ReaderBootstrap {
  ReaderBootstrap() = delete;

  // The modules of the main script, in the order they run; `mobile-reader` follows them, last.
  static constexpr std::array<std::string_view, 19> kModules = {
      "slot-profiles",
      "slot-ledger",
      "observers",
      "room-adapters",
      "mobile-rooms",
      "mobile-thor",
      "mobile-rsg-hud",
      "rsg-round-ledger",
      "mobile-rsg-rounds",
      "mobile-public-assets",
      "live-baccarat-events",
      "external-baccarat",
      "t9-observer",
      "t9-webkit-bridge",
      "t9-visible-identity",
      "t9-h5-observer",
      "confirmed-room-navigation",
      "slot-symbols",
      "rsg-feature-quote",
  };
  static constexpr std::string_view kLastModule = "mobile-reader";
  static constexpr std::string_view kEarlyModule = "external-baccarat";
  // What the live-baccarat readers share; the early script carries it before its reader.
  static constexpr std::string_view kLiveBaccaratModule = "live-baccarat-events";
  static constexpr std::string_view kSymbolModule = "slot-symbols";
  static constexpr std::string_view kNavigationModule = "confirmed-room-navigation";
  static constexpr std::string_view kCatalogPath = "Symbols/catalog.json";

  // A module or the catalogue larger than this is treated as unreadable; the real files are tens
  // of kilobytes, the cap only keeps a damaged file from being injected into every frame.
  static constexpr std::size_t kMaxFileBytes = 2 * 1024 * 1024;

  // The program's limits that the reader modules cut their messages to and hold the page's values
  // to, as the constants the wrappers declare before the modules: one declaration per reader
  // ("const jixTableEventBudget=4000,...;const jixPublicAssetsBudget=60000,...;"), each value the
  // one its receiving store checks. The main script declares them all; the early script only the
  // live-baccarat readers'; the symbol reinstall script the room number's and the symbol reader's;
  // the room navigation script the room number's alone. A module run on its own needs its
  // reader's declarations before it too.
  [[nodiscard]] static std::string limitConstants();
  [[nodiscard]] static std::string liveBaccaratLimitConstants();
  [[nodiscard]] static std::string symbolLimitConstants();
  // The machine number's form, which every slot reader and the room navigator share.
  [[nodiscard]] static std::string roomNumberLimitConstants();

  // The main reader script, injected at document end in every frame. It returns at once in a
  // frame whose origin is not one of the supported game sites.
  [[nodiscard]] static std::optional<std::string> source(const ReaderBootstrapConfig& config, std::string_view nonce);
  // The document-start script: the external-baccarat reader alone, after the limits and the
  // module it shares with the other live-baccarat readers, injected in every frame. It
  // returns at once in a frame whose origin is not one of the live-baccarat sites.
  [[nodiscard]] static std::optional<std::string> earlySource(const ReaderBootstrapConfig& config,
                                                              std::string_view nonce);
  // The slot-symbol reinstall script for the ATG game frame owned by the slot reader `owner`: the
  // symbol module alone, after its reader's limits.
  [[nodiscard]] static std::optional<std::string> symbolRefreshSource(const ReaderBootstrapConfig& config,
                                                                      std::string_view nonce, std::string_view owner,
                                                                      std::string_view game);
  // The body of the asynchronous machine-switch call, with the one argument `command`: the
  // navigator module alone, after the room number's limits.
  [[nodiscard]] static std::optional<std::string> roomNavigationRecoverySource(const ReaderBootstrapConfig& config,
                                                                               std::string_view nonce,
                                                                               std::string_view owner,
                                                                               std::string_view game,
                                                                               std::string_view version);

 private:
  struct ModuleLocation {
    std::string root;          // the resources' root or the override directory
    std::string relativePath;  // "Reader/<name>.js" or "<name>.js"
  };

  // Where module `name` is read from; there is no fall-back from the override directory to the
  // resources, so a missing file there fails the build of the script.
  [[nodiscard]] static ModuleLocation readerURL(const ReaderBootstrapConfig& config, std::string_view name);
  [[nodiscard]] static std::optional<std::string> readModule(const ReaderBootstrapConfig& config,
                                                             std::string_view name);
  [[nodiscard]] static std::optional<std::string> readCatalog(const ReaderBootstrapConfig& config);
};

}  // namespace jix
