// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Register access to a PC parallel port, behind one small interface so that the
// port component can run on real hardware (ppdev, direct I/O) or on the simulated
// rotator. Addresses are full I/O addresses: 0x378..0x37B for LPT1, 0x278..0x27B
// for LPT2 (data = base, status = base + 1, control = base + 2).

#include <cstdint>
#include <string>

namespace zabs {

inline constexpr std::uint16_t kLpt1Base = 0x378;
inline constexpr std::uint16_t kLpt2Base = 0x278;

class PortBus {
 public:
  virtual ~PortBus() = default;
  // One 16-bit output at `address` carrying `value` in both halves: the register at
  // the address and the one at address + 1 both receive the byte.
  virtual void PortOut(std::uint16_t address, std::uint8_t value) = 0;
  // One input from `address`; the low byte.
  virtual std::uint8_t PortIn(std::uint16_t address) = 0;
  // Writes 0 to the data register of every port this bus has opened. Must be safe
  // to call from a signal handler: no allocation, no locks, only write()/ioctl()/outb.
  virtual void EmergencyStop() noexcept = 0;
  // A device failure met since the last call, as one text for the user (the device,
  // the operation, the system's reason and what to do), or empty when there was none.
  // The call clears it, so each failure is shown once. Backends that cannot fail after
  // opening keep this default.
  virtual std::string TakeFailure() { return {}; }
};

}  // namespace zabs
