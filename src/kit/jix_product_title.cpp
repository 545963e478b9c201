/*
 * Builds the title's style classes; "compact" is added only together with "stacked", so it never
 * changes the single line.
 */
#include "kit/jix_product_title.hpp"

namespace jix {

std::vector<std::string> JixProductTitle::cssClasses() const {
  std::vector<std::string> classes{"jix-product-title"};
  if (stacked) {
    classes.emplace_back("stacked");
    if (compact) classes.emplace_back("compact");
  }
  return classes;
}

}  // namespace jix
