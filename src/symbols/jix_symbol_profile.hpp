#pragma once

#include <string>

namespace jix::symbols {

// Stands in for a symbol catalogue profile until the slot symbol watcher lands: the fields the
// session reads.
struct JixSymbolProfile {
  std::string game;
  std::string title;
  std::string version;
  std::string provider;

  friend bool operator==(const JixSymbolProfile&, const JixSymbolProfile&) = default;
};

}  // namespace jix::symbols
