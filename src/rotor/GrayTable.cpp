/*
 * Builds the table that turns a Gray code into its count, by generating the codes in counting
 * order and then inverting that list.
 */
#include "rotor/GrayTable.h"

#include <bit>
#include <vector>

namespace zabs {

void BuildGrayTable(GrayTableType& table) {
  std::vector<std::uint16_t> sequence(table.size());
  std::uint16_t reg = 0;
  sequence[0] = 0;
  for (unsigned i = 1; i < table.size(); ++i) {
    // Consecutive Gray codes differ in the bit at i's lowest set bit: i = 1, 2, 3 give 1, 3, 2.
    const int t = std::countr_zero(i);
    reg = static_cast<std::uint16_t>(reg ^ (1u << t));
    sequence[i] = reg;
  }
  for (unsigned i = 0; i < table.size(); ++i) {
    table[sequence[i]] = static_cast<std::uint16_t>(i);
  }
}

}  // namespace zabs
