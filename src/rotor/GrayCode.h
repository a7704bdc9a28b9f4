// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reflected binary Gray code of the absolute encoders.

#include <cstdint>

namespace zabs {

// The count n (0..32767) whose reflected binary Gray code n XOR (n >> 1) is the low
// 15 bits of `code`. Computed directly, so decoding needs no table built first.
std::uint16_t GrayToCount(std::uint16_t code);

}  // namespace zabs
