#pragma once

#include <string>
#include <vector>

namespace jix {

// The product's title: one line with the whole name, or the title above the subtitle.
struct JixProductTitle {
  bool compact = false;
  bool stacked = false;

  // The style classes of the title. `compact` only shrinks the stacked form; the single line
  // keeps its one size.
  [[nodiscard]] std::vector<std::string> cssClasses() const;
};

}  // namespace jix
