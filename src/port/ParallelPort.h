// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ParallelPort: the parallel-port component. It writes the data register (motor lines)
// and the control register (encoder group select), reads the status register (five
// encoder lines on bits 3..7), derives the pin flags from the status byte, and reads
// the status register while the application is idle. It knows nothing of encoders or
// motors, and never waits: the read cycle (ReadCycle.h) and the idle poll's timer do.
//
// The registers are reached through a PortBus.

#include <cstdint>

#include "port/PortBus.h"

namespace zabs {

class ParallelPort {
 public:
  // Creation selects LPT1 (PortBase 0x378).
  explicit ParallelPort(PortBus& bus);
  // Selects port 1 (base 0x378) or 2 (base 0x278); any other value changes nothing.
  void SelectPort(int value);
  std::uint16_t PortBase() const { return portBase_; }

  // Governs the idle poll's answer; false keeps the poll running about once a ms.
  bool Pause = false;

  // The two registers the program writes (the written values are not kept).
  void WriteData(std::uint8_t value);     // data register: the motor lines
  void WriteControl(std::uint8_t value);  // control register: the group select

  // A status read, for a caller that waits on its own (the poll tick's steps on the
  // event loop's timers): reads and updates the pin flags. Returns the byte read.
  std::uint8_t ReadStatus();

  // Pin flags of the last status byte read (all false before the first read).
  bool Pin10() const { return pin10_; }  // bit 6 clear (pin 10 low)
  bool Pin11() const { return pin11_; }  // bit 7 clear (pin 11 high; BUSY reads inverted)
  bool Pin12() const { return pin12_; }  // bit 5 clear
  bool Pin13() const { return pin13_; }  // bit 4 clear
  bool Pin15() const { return pin15_; }  // bit 3 clear

  // The idle handler's status read, for an event loop that does the 1 ms wait
  // itself (a 1 ms timer), so that a message arriving meanwhile is handled at once.
  // Returns the "done" answer: true (Pause) lets the loop stop the idle poll; no
  // read and true when no valid port is selected.
  bool IdleRead();

  PortBus& Bus() { return bus_; }

 private:
  bool ValidBase() const { return portBase_ == kLpt1Base || portBase_ == kLpt2Base; }

  PortBus& bus_;
  std::uint16_t portBase_ = 0;
  bool pin10_ = false, pin11_ = false, pin12_ = false, pin13_ = false, pin15_ = false;
};

}  // namespace zabs
