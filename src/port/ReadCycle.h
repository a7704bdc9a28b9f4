#pragma once
// The encoder read cycle of one poll tick: the control register steps through the
// seven select values 3, 2, 1, 0, 7, 6, 5; after each the drive word's low byte is
// re-sent to the data register; steps 1 to 6 wait 5 ms; steps 2 to 6 then read the
// status register and take their group's five lines from the pin flags.

#include <cstdint>

#include "common/Clock.h"
#include "port/ParallelPort.h"
#include "rotor/Decoding.h"

namespace zabs {

inline constexpr int kSelectWaitMs = 5;

EncoderLines RunReadCycle(ParallelPort& port, Clock& clock, std::uint16_t driveWord);

}  // namespace zabs
