// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/GrayCode.h"

namespace zabs {

std::uint16_t GrayToCount(std::uint16_t code) {
  // Each bit of the count is the XOR of the code's bits from that one upward; the
  // shifts fold them together in log2(15) steps.
  unsigned n = code & 0x7FFFu;
  n ^= n >> 1;
  n ^= n >> 2;
  n ^= n >> 4;
  n ^= n >> 8;
  return static_cast<std::uint16_t>(n);
}

}  // namespace zabs
