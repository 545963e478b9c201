/*
 * Maps the table's 64-bit status code to its stage text through BaccaratStatusTable.
 */
#include "baccarat/model/t9_baccarat_table.hpp"

#include <limits>

#include "baccarat/model/baccarat_status_table.hpp"

namespace jix::baccarat {

std::string T9BaccaratTable::stage() const {
  // Range-checked before narrowing, so a huge code falls to the default instead of wrapping into a
  // known one.
  if (status >= std::numeric_limits<int>::min() && status <= std::numeric_limits<int>::max()) {
    if (const auto text = BaccaratStatusTable::stage(static_cast<int>(status))) {
      return std::string(*text);
    }
  }
  return "等待牌桌";
}

}  // namespace jix::baccarat
