// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ParallelPort: the parallel-port component. It writes the data register (motor lines)
// and the control register (encoder group select), reads the status register (five
// encoder lines on bits 3..7), derives the pin flags from the status byte, raises
// OnStatusChange when the status byte changes, and polls the status register while the
// application is idle. It knows nothing of encoders or motors.
//
// The registers are reached through a PortBus; the 1 ms waits through a Clock.

#include <cstdint>
#include <functional>

#include "common/Clock.h"
#include "port/PortBus.h"

namespace zabs {

class ParallelPort;
// Handler of a status change: the component and the byte just read, which the
// handler may change (it is what ReadStatusAndWait then returns).
using StatusChangeHandler = std::function<void(ParallelPort& sender, std::uint8_t& status)>;

class ParallelPort {
 public:
  // Creation selects LPT1 (PortBase 0x378).
  ParallelPort(PortBus& bus, Clock& clock);

  // Selected port: 1 (base 0x378) or 2 (base 0x278); any other value changes nothing.
  int SelectedPort() const { return lpt_; }
  void SelectPort(int value);
  std::uint16_t PortBase() const { return portBase_; }

  // Governs the idle poll's answer; false keeps the poll running about once a ms.
  bool Pause = false;

  // The two registers the program writes (the written values are not kept).
  void WriteData(std::uint8_t value);     // data register: the motor lines
  void WriteControl(std::uint8_t value);  // control register: the group select

  // A status read followed by a 1 ms wait: 0..255, or -1 (after the wait, with no
  // port access) when no valid port is selected.
  int ReadStatusAndWait();
  // The same status read without the wait, for a caller that waits on its own (the
  // poll tick's steps on the event loop's timers): reads, updates the pin flags and
  // raises the event on a change. Returns the byte as the handler left it.
  std::uint8_t ReadStatus();

  // Pin flags of the last status byte that differed from its predecessor (the first
  // byte read always counts as a change).
  bool Pin10() const { return pin10_; }  // bit 6 clear (pin 10 low)
  bool Pin11() const { return pin11_; }  // bit 7 clear (pin 11 high; BUSY reads inverted)
  bool Pin12() const { return pin12_; }  // bit 5 clear
  bool Pin13() const { return pin13_; }  // bit 4 clear
  bool Pin15() const { return pin15_; }  // bit 3 clear
  std::uint8_t LastStatus() const { return lastStatus_; }

  StatusChangeHandler OnStatusChange;

  // The application's idle handler: a status read, then a 1 ms wait. Returns the
  // "done" answer: true lets the toolkit wait for the next message.
  bool IdlePoll();
  // The idle handler's status read without its wait, for an event loop that does
  // the 1 ms wait itself (a 1 ms timer), so that a message arriving meanwhile is
  // handled at once. Returns the same "done" answer.
  bool IdleRead();

  // Writes 0 to the data register of every port the bus has opened. Safe in a
  // signal handler.
  void EmergencyStop() noexcept { bus_.EmergencyStop(); }

  PortBus& Bus() { return bus_; }

 private:
  bool ValidBase() const { return portBase_ == kLpt1Base || portBase_ == kLpt2Base; }

  PortBus& bus_;
  Clock& clock_;
  int lpt_ = 0;
  std::uint16_t portBase_ = 0;
  std::uint8_t lastStatus_ = 0;
  bool statusKnown_ = false;  // a status byte has been read
  bool pin10_ = false, pin11_ = false, pin12_ = false, pin13_ = false, pin15_ = false;
};

}  // namespace zabs
