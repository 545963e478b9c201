#pragma once

#include <string_view>
#include <vector>

#include "platform/resources.hpp"
#include "symbols/store/jix_symbol_profile.hpp"

namespace jix::symbols {

// The catalogue of slot games the symbol watcher knows, `Symbols/catalog.json` among the
// application's resources, checked all or nothing: a file that does not decode, holds more than
// eight profiles, an invalid profile or two profiles of one game gives no games at all.
struct JixSymbolCatalog {
  JixSymbolCatalog() = delete;

  static constexpr std::string_view kPath = "Symbols/catalog.json";
  // The reader bootstrap places the file into an injected script whole and refuses a larger one.
  static constexpr std::size_t kMaxBytes = 32'000;
  static constexpr std::size_t kMaxProfiles = 8;

  // The profiles of the shipped catalogue, read once per process on first use (thread-safe).
  [[nodiscard]] static const std::vector<JixSymbolProfile>& profiles();
  // The profiles of the catalogue under `resources`, or none when it is missing or refused.
  [[nodiscard]] static std::vector<JixSymbolProfile> load(const platform::Resources& resources);
  // The catalogue's bytes to profiles; never throws.
  [[nodiscard]] static std::vector<JixSymbolProfile> decode(std::string_view bytes);
};

}  // namespace jix::symbols
