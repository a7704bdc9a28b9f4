// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/ParallelPort.h"

namespace zabs {

// Turns the component's reads and writes into PortBus calls at fixed offsets from the selected
// base, and keeps the pin flags decoded from the latest status byte.
ParallelPort::ParallelPort(PortBus& bus) : bus_(bus) { SelectPort(1); }

void ParallelPort::SelectPort(int value) {
  if (value == 1) {
    portBase_ = kLpt1Base;
  } else if (value == 2) {
    portBase_ = kLpt2Base;
  }
}

void ParallelPort::WriteData(std::uint8_t value) { bus_.PortOut(portBase_, value); }

void ParallelPort::WriteControl(std::uint8_t value) {
  bus_.PortOut(static_cast<std::uint16_t>(portBase_ + 2), value);
}

std::uint8_t ParallelPort::ReadStatus() {
  const std::uint8_t s = bus_.PortIn(static_cast<std::uint16_t>(portBase_ + 1));
  // Each flag is true when its bit is clear. An unconnected port's 0x7F therefore sets pin11_
  // alone and leaves the other four false.
  pin10_ = (s & 0x40) == 0;
  pin11_ = (s & 0x80) == 0;
  pin12_ = (s & 0x20) == 0;
  pin13_ = (s & 0x10) == 0;
  pin15_ = (s & 0x08) == 0;
  return s;
}

bool ParallelPort::IdleRead() {
  if (!ValidBase()) return true;
  ReadStatus();
  return Pause;
}

}  // namespace zabs
