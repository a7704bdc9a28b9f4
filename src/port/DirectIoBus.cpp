// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/DirectIoBus.h"

#ifdef ZABS_HAVE_DIRECT_IO

#include <sys/io.h>

#include <cerrno>
#include <cstring>

#include "common/NumberText.h"
#include "port/DisconnectedBus.h"

namespace zabs {

namespace {

// Drives both parallel ports with the processor's port instructions, issued through a replaceable
// set of system calls. Open() has to succeed first: until it sets open_, writes are dropped, reads
// answer kUnconnectedStatus and EmergencyStop() does nothing. Every PortOut() and PortIn() address
// is checked against the two four-address ranges before an instruction is issued. On destruction
// the motor lines are dropped before the permission is given back.
class RealDirectIoSyscalls final : public DirectIoSyscalls {
 public:
  int Ioperm(unsigned long from, unsigned long count, int on) noexcept override {
    return ::ioperm(from, count, on);
  }
  void OutW(std::uint16_t value, std::uint16_t port) noexcept override { ::outw(value, port); }
  void OutB(std::uint8_t value, std::uint16_t port) noexcept override { ::outb(value, port); }
  std::uint8_t InB(std::uint16_t port) noexcept override { return ::inb(port); }
};

constexpr std::uint16_t kBases[] = {kLpt1Base, kLpt2Base};
constexpr unsigned long kPortSpan = 4;  // data, status, control, and base + 3

// Offset of `address` from the base of LPT1 or LPT2, or -1 outside both.
int OffsetInPort(std::uint16_t address) {
  for (std::uint16_t base : kBases) {
    // 0x37A gives 2 and 0x27B gives 3; 0x37C is one past LPT1's range and ends up as -1.
    if (address >= base && address < base + kPortSpan) return address - base;
  }
  return -1;
}

}  // namespace

DirectIoSyscalls& DirectIoSyscalls::System() {
  static RealDirectIoSyscalls real;
  return real;
}

DirectIoBus::DirectIoBus(DirectIoSyscalls& sys) : sys_(sys) {}

DirectIoBus::~DirectIoBus() {
  if (!open_) return;
  // Must come before the ioperm calls below: an outb without the permission would fault.
  EmergencyStop();
  for (std::uint16_t base : kBases) sys_.Ioperm(base, kPortSpan, 0);
}

std::string DirectIoBus::Open() {
  if (open_) return {};
  for (std::uint16_t base : kBases) {
    if (sys_.Ioperm(base, kPortSpan, 1) != 0) {
      // Kept now, because the ioperm calls that follow may overwrite errno.
      const int error = errno;
      // Takes back both ranges, so a refusal on the second port does not leave the first one
      // accessible.
      for (std::uint16_t b : kBases) sys_.Ioperm(b, kPortSpan, 0);
      const std::string range = "0x" + HexText(base) + "-0x" + HexText(base + kPortSpan - 1u);
      std::string text =
          "Cannot use direct port I/O: ioperm on " + range + " failed: " + std::strerror(error) + ". ";
      if (error == EPERM) {
        text +=
            "Direct port access needs root (or the CAP_SYS_RAWIO capability), and a "
            "kernel locked down by Secure Boot refuses it even to root; set \"Driver\" "
            "in section \"Interface\" of the settings file to \"ppdev\" to use the "
            "port through the kernel's driver instead.";
      } else {
        text +=
            "Set \"Driver\" in section \"Interface\" of the settings file to \"ppdev\" "
            "to use the port through the kernel's driver instead.";
      }
      text += " The program runs with the port disconnected.";
      return text;
    }
  }
  open_ = true;
  return {};
}

void DirectIoBus::PortOut(std::uint16_t address, std::uint8_t value) {
  // The 16-bit output also writes address + 1, which must still be ours.
  const int offset = OffsetInPort(address);
  // Offset 2 passes, as its second byte lands on base + 3; offset 3 is refused, as its second byte
  // would land on base + 4.
  if (!open_ || offset < 0 || offset + 1 >= static_cast<int>(kPortSpan)) return;
  // 0x15 goes out as 0x1515: the low half to address, the high half to address + 1.
  sys_.OutW(static_cast<std::uint16_t>(value | value << 8), address);
}

std::uint8_t DirectIoBus::PortIn(std::uint16_t address) {
  if (!open_ || OffsetInPort(address) < 0) return kUnconnectedStatus;
  return sys_.InB(address);
}

void DirectIoBus::EmergencyStop() noexcept {
  if (!open_) return;
  // A byte output, unlike PortOut(), so nothing but the data register is written.
  for (std::uint16_t base : kBases) sys_.OutB(0, base);
}

}  // namespace zabs

#endif
