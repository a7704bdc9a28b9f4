// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parallel ports by direct x86 port I/O (Linux, needs root or CAP_SYS_RAWIO).
// Open() asks ioperm for the four addresses of both ports (0x378..0x37B and
// 0x278..0x27B); a register write is one 16-bit outw carrying the byte in both
// halves, a read the low byte of an inb. Accesses that would reach beyond those
// addresses are dropped, as the processor would fault on them.

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#define ZABS_HAVE_DIRECT_IO 1

#include <cstdint>
#include <string>

#include "port/PortBus.h"

namespace zabs {

// The privileged operations, replaceable in tests. Must be safe in a signal handler.
class DirectIoSyscalls {
 public:
  virtual ~DirectIoSyscalls() = default;
  // ioperm(2): 0 or -1 with errno.
  virtual int Ioperm(unsigned long from, unsigned long count, int on) noexcept = 0;
  virtual void OutW(std::uint16_t value, std::uint16_t port) noexcept = 0;
  virtual void OutB(std::uint8_t value, std::uint16_t port) noexcept = 0;
  virtual std::uint8_t InB(std::uint16_t port) noexcept = 0;
  static DirectIoSyscalls& System();
};

class DirectIoBus final : public PortBus {
 public:
  explicit DirectIoBus(DirectIoSyscalls& sys = DirectIoSyscalls::System());
  // Drops the motor lines of both ports and gives the permission back.
  ~DirectIoBus() override;
  DirectIoBus(const DirectIoBus&) = delete;
  DirectIoBus& operator=(const DirectIoBus&) = delete;

  // Obtains access to both ports. Empty on success, else the message for the user.
  std::string Open();
  bool IsOpen() const { return open_; }

  void PortOut(std::uint16_t address, std::uint8_t value) override;
  std::uint8_t PortIn(std::uint16_t address) override;
  // outb 0 on both data registers once access was granted.
  void EmergencyStop() noexcept override;

 private:
  DirectIoSyscalls& sys_;
  bool open_ = false;
};

}  // namespace zabs

#endif
