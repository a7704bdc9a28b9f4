// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parallel port through the Linux ppdev driver (/dev/parportN): one device per
// port. The port in use is opened with exclusive access and claimed for the whole
// run, released on destruction: the selected LPT at start (OpenPort), another one
// when the program first reads its status (the user chose it in the menu).
//
// A port that is written but not in use (the start-up zeroing of LPT1 while LPT2 is
// the station's port) is opened only for that write, claimed without exclusive
// access and released and closed at once, so a printer on it stays usable; a port
// that does not exist is then no error.
//
// Registers by address offset from the port's base: 0 data (PPWDATA, PPRDATA),
// 1 status (PPRSTATUS), 2 control (PPWCONTROL, PPRCONTROL). A 16-bit output's second
// byte has no ppdev counterpart and is dropped, and so are writes at base + 1 and
// base + 3.
//
// A port that cannot be opened, or whose register access fails, reads as an
// unconnected port (0x7F) and drops writes; the failure is kept for TakeFailure.
// A failing register access is reported when it starts failing, not on every call.

#ifdef __linux__

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>

#include "port/PortBus.h"

namespace zabs {

// The system calls the bus makes, replaceable in tests. Each returns what the system
// call returns, with errno set on failure. Must be safe in a signal handler.
class PpdevSyscalls {
 public:
  virtual ~PpdevSyscalls() = default;
  virtual int Stat(const char* path, struct stat* st) noexcept = 0;
  virtual int Open(const char* path, int flags) noexcept = 0;
  virtual int Ioctl(int fd, unsigned long request, void* arg) noexcept = 0;
  virtual int Close(int fd) noexcept = 0;
  // The real ones.
  static PpdevSyscalls& System();
};

class PpdevBus final : public PortBus {
 public:
  PpdevBus(std::string lpt1Device, std::string lpt2Device, PpdevSyscalls& sys = PpdevSyscalls::System());
  // Drops the motor lines, releases and closes every port opened.
  ~PpdevBus() override;
  PpdevBus(const PpdevBus&) = delete;
  PpdevBus& operator=(const PpdevBus&) = delete;

  // Opens and claims port `lpt` (1 or 2) unless it is open. Returns an empty text on
  // success, else the message for the user (device, operation, reason, fix). A port
  // whose opening failed is not tried again.
  std::string OpenPort(int lpt);
  bool IsOpen(int lpt) const;

  void PortOut(std::uint16_t address, std::uint8_t value) override;
  std::uint8_t PortIn(std::uint16_t address) override;
  // PPWDATA 0 on every open port; nothing else (called from crash-signal handlers).
  void EmergencyStop() noexcept override;
  std::string TakeFailure() override;

 private:
  struct Port {
    int lpt;
    std::uint16_t base;
    std::string device;
    int fd = -1;
    bool tried = false;          // opening for use was attempted
    bool failing = false;        // the last register access failed
    bool passingFailed = false;  // a passing write could not open the port
  };
  Port* PortOf(std::uint16_t address, std::uint16_t& offset);
  bool Ready(Port& port);  // opens for use on the first read
  // One register write to a port not in use: open, claim, write, release, close.
  void PassingWrite(Port& port, unsigned long request, const char* name, unsigned char value);
  bool Access(Port& port, unsigned long request, const char* name, unsigned char* value);
  void AddFailure(const std::string& text);

  PpdevSyscalls& sys_;
  std::array<Port, 2> ports_;
  std::string failure_;
};

// The message for a port that cannot be opened or claimed: the port, the device, the
// operation, the system's reason (strerror(error), or `reason` when given) and the fix
// that matches the error: membership of `ownerGroup` (the group owning the device,
// may be empty when unknown) for a refused permission, freeing the port when another
// program or driver holds it, loading ppdev or setting the device path when there is
// no device. Ends by saying that the port stays disconnected.
std::string DescribePpdevFailure(int lpt, const std::string& device, const std::string& operation, int error,
                                 const std::string& ownerGroup, const std::string& reason = {});

}  // namespace zabs

#endif  // __linux__
