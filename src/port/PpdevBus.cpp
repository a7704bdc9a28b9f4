// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/PpdevBus.h"

#ifdef __linux__

#include <fcntl.h>
#include <grp.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "common/NumberText.h"
#include "port/DisconnectedBus.h"

namespace zabs {

namespace {

// Keeps one descriptor per port and turns register accesses into ppdev ioctls. OpenPort(), called
// directly or by Ready() on a first read, sets fd once the port is claimed; from then on reads and
// writes go through Access(). A write to a port that was never tried takes PassingWrite() instead.
// Failures met while reading or writing gather in failure_ until TakeFailure() collects them,
// whereas a direct call of OpenPort() returns its message to the caller.
class RealPpdevSyscalls final : public PpdevSyscalls {
 public:
  int Stat(const char* path, struct stat* st) noexcept override { return ::stat(path, st); }
  int Open(const char* path, int flags) noexcept override { return ::open(path, flags); }
  int Ioctl(int fd, unsigned long request, void* arg) noexcept override { return ::ioctl(fd, request, arg); }
  int Close(int fd) noexcept override { return ::close(fd); }
};

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group* found = nullptr;
  // A group without an entry, or one too large for the buffer, gives an empty name; the failure
  // message then suggests granting access to the device instead of joining a group.
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->gr_name;
  }
  return {};
}

std::string UserName() {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  // Left for the user's shell to expand when the suggested command is pasted.
  return "$USER";
}

std::string PortName(int lpt) { return "LPT" + IntegerText(lpt); }

std::string DeviceKey(int lpt) { return "\"" + PortName(lpt) + "-Device\""; }

}  // namespace

PpdevSyscalls& PpdevSyscalls::System() {
  static RealPpdevSyscalls real;
  return real;
}

std::string DescribePpdevFailure(int lpt, const std::string& device, const std::string& operation, int error,
                                 const std::string& ownerGroup, const std::string& reason) {
  std::string text = "Cannot use " + PortName(lpt) + " through " + device + ": " + operation +
                     " failed: " + (reason.empty() ? std::strerror(error) : reason) + ". ";
  // ENXIO needs this distinction: from open it means there is no device behind the node, from a
  // later PPEXCL or PPCLAIM it is taken as a port held by someone else.
  const bool opening = operation == "open";
  if (error == EACCES || error == EPERM) {
    if (!ownerGroup.empty()) {
      text += "Add your user to the group \"" + ownerGroup + "\" that owns " + device +
              " (sudo usermod -aG " + ownerGroup + " " + UserName() + "), then log in again.";
    } else {
      text += "Give your user read and write access to " + device + ".";
    }
  } else if (error == EBUSY || (!opening && error == ENXIO)) {
    text +=
        "Another program or driver holds the port (the printer driver lp, for example: "
        "sudo modprobe -r lp); free it and start the program again.";
  } else if (opening && (error == ENOENT || error == ENODEV || error == ENXIO)) {
    text += "Load the parallel-port driver (sudo modprobe ppdev), or set " + DeviceKey(lpt) +
            " in section \"Interface\" of the settings file to the port's device.";
  } else if (error == ENOTTY || error == EINVAL) {
    // Reached for a path that is not a character device, for which OpenPort() passes ENOTTY
    // itself, and for a device that does not know the ppdev requests.
    text += device + " is not a parallel-port device; set " + DeviceKey(lpt) +
            " in section \"Interface\" of the settings file to the port's device "
            "(for example /dev/parport0).";
  } else {
    text += "Check the device and " + DeviceKey(lpt) + " in section \"Interface\" of the settings file.";
  }
  text += " The program runs with " + PortName(lpt) + " disconnected.";
  return text;
}

// LPT1 sits at index 0 and LPT2 at index 1; OpenPort() and IsOpen() rely on that order when they
// index with lpt - 1. No device is touched yet.
PpdevBus::PpdevBus(std::string lpt1Device, std::string lpt2Device, PpdevSyscalls& sys)
    : sys_(sys), ports_{{{1, kLpt1Base, std::move(lpt1Device)}, {2, kLpt2Base, std::move(lpt2Device)}}} {}

PpdevBus::~PpdevBus() {
  for (Port& port : ports_) {
    if (port.fd < 0) continue;
    unsigned char zero = 0;
    // The zero has to go out first, since ppdev accepts register writes only while the port is
    // claimed.
    sys_.Ioctl(port.fd, PPWDATA, &zero);
    sys_.Ioctl(port.fd, PPRELEASE, nullptr);
    sys_.Close(port.fd);
    port.fd = -1;
  }
}

std::string PpdevBus::OpenPort(int lpt) {
  if (lpt != 1 && lpt != 2) return "There is no parallel port LPT" + IntegerText(lpt) + ".";
  Port& port = ports_[lpt - 1];
  if (port.fd >= 0) return {};
  // Set before the attempt, so a failure is remembered: Ready() then answers false without opening
  // again, and PortOut() drops its writes.
  port.tried = true;
  const char* path = port.device.c_str();

  struct stat st {};
  // The result is used twice: to turn away anything but a character device before opening it, and
  // to name the owning group if the open is refused.
  if (sys_.Stat(path, &st) != 0) {
    return DescribePpdevFailure(lpt, port.device, "open", errno, {});
  }
  if (!S_ISCHR(st.st_mode)) {
    return DescribePpdevFailure(lpt, port.device, "open", ENOTTY, {}, "not a character device");
  }
  const int fd = sys_.Open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Saved before GroupName(), whose library calls may change errno.
    const int error = errno;
    const std::string group = (error == EACCES || error == EPERM) ? GroupName(st.st_gid) : "";
    return DescribePpdevFailure(lpt, port.device, "open", error, group);
  }
  // Exclusive: no other driver (lp) or program may use the port while we hold it.
  for (auto [request, name] : {std::pair{PPEXCL, "PPEXCL"}, std::pair{PPCLAIM, "PPCLAIM"}}) {
    // PPEXCL has to precede PPCLAIM, because ppdev applies the exclusive mode at the moment of
    // claiming.
    if (sys_.Ioctl(fd, request, nullptr) != 0) {
      const int error = errno;
      sys_.Close(fd);
      const std::string group = (error == EACCES || error == EPERM) ? GroupName(st.st_gid) : "";
      return DescribePpdevFailure(lpt, port.device, name, error, group);
    }
  }
  // Stored only after both requests succeeded, so fd >= 0 means open and claimed wherever it is
  // tested.
  port.fd = fd;
  return {};
}

bool PpdevBus::IsOpen(int lpt) const { return (lpt == 1 || lpt == 2) && ports_[lpt - 1].fd >= 0; }

PpdevBus::Port* PpdevBus::PortOf(std::uint16_t address, std::uint16_t& offset) {
  for (Port& port : ports_) {
    // 0x27A belongs to LPT2 with offset 2. For an address outside both ranges offset is left as it
    // was.
    if (address >= port.base && address <= port.base + 3) {
      offset = static_cast<std::uint16_t>(address - port.base);
      return &port;
    }
  }
  return nullptr;
}

bool PpdevBus::Ready(Port& port) {
  if (port.fd >= 0) return true;
  if (port.tried) return false;
  const std::string problem = OpenPort(port.lpt);
  // A register read has no way to return text, so the message waits here for TakeFailure().
  if (!problem.empty()) AddFailure(problem);
  return port.fd >= 0;
}

bool PpdevBus::Access(Port& port, unsigned long request, const char* name, unsigned char* value) {
  if (sys_.Ioctl(port.fd, request, value) == 0) {
    // Arms the report again: three failures in a row give one text, but a failure after a success
    // gives a new one.
    port.failing = false;
    return true;
  }
  const int error = errno;
  if (!port.failing) {
    port.failing = true;
    AddFailure(PortName(port.lpt) + " (" + port.device + "): " + name + " failed: " + std::strerror(error) +
               ". The rotator may not follow the program; check the " + "port and restart the program.");
  }
  return false;
}

void PpdevBus::AddFailure(const std::string& text) {
  if (!failure_.empty()) failure_ += "\n";
  failure_ += text;
}

void PpdevBus::PortOut(std::uint16_t address, std::uint8_t value) {
  std::uint16_t offset = 0;
  Port* port = PortOf(address, offset);
  if (port == nullptr || (offset != 0 && offset != 2)) return;
  const unsigned long request = offset == 0 ? PPWDATA : PPWCONTROL;
  const char* name = offset == 0 ? "PPWDATA" : "PPWCONTROL";
  if (port->fd < 0) {
    // Only a port never tried for use gets the short open; after a failed OpenPort() the write is
    // dropped.
    if (!port->tried) PassingWrite(*port, request, name, value);
    return;
  }
  unsigned char byte = value;
  Access(*port, request, name, &byte);
}

void PpdevBus::PassingWrite(Port& port, unsigned long request, const char* name, unsigned char value) {
  // One failed attempt ends passing writes to this port for good. It does not set tried, so a
  // later read may still open the port for use.
  if (port.passingFailed) return;
  const char* path = port.device.c_str();
  struct stat st {};
  if (sys_.Stat(path, &st) != 0 || !S_ISCHR(st.st_mode)) {
    // No such port on this machine (or not a device): nothing to switch off there.
    port.passingFailed = true;
    return;
  }
  const int fd = sys_.Open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    port.passingFailed = true;
    // The node exists but has no port behind it, which is as harmless here as a missing node, so
    // nothing is reported.
    if (error == ENOENT || error == ENODEV || error == ENXIO) return;
    const std::string group = (error == EACCES || error == EPERM) ? GroupName(st.st_gid) : "";
    AddFailure(DescribePpdevFailure(port.lpt, port.device, "open", error, group));
    return;
  }
  if (sys_.Ioctl(fd, PPCLAIM, nullptr) != 0) {
    const int error = errno;
    sys_.Close(fd);
    port.passingFailed = true;
    AddFailure(DescribePpdevFailure(port.lpt, port.device, "PPCLAIM", error, {}));
    return;
  }
  unsigned char byte = value;
  // A failure here does not set passingFailed: the next write tries again and, if it fails too,
  // adds another text.
  if (sys_.Ioctl(fd, request, &byte) != 0) {
    const int error = errno;
    AddFailure(PortName(port.lpt) + " (" + port.device + "): " + name + " failed: " + std::strerror(error) +
               ".");
  }
  // Also runs after a failed write, so the claim and the descriptor never outlast this call.
  sys_.Ioctl(fd, PPRELEASE, nullptr);
  sys_.Close(fd);
}

std::uint8_t PpdevBus::PortIn(std::uint16_t address) {
  std::uint16_t offset = 0;
  Port* port = PortOf(address, offset);
  // Tested before Ready(), so such a read does not open a port.
  if (port == nullptr || offset == 3) return 0xFF;
  // The first read of any of the three registers opens the port for use, and exclusively; later
  // writes then use the kept descriptor.
  if (!Ready(*port)) return kUnconnectedStatus;
  unsigned char byte = 0;
  bool ok = false;
  switch (offset) {
    case 0: ok = Access(*port, PPRDATA, "PPRDATA", &byte); break;
    case 1: ok = Access(*port, PPRSTATUS, "PPRSTATUS", &byte); break;
    // Offset 2 is the only one left here, as 3 has returned above.
    default: ok = Access(*port, PPRCONTROL, "PPRCONTROL", &byte); break;
  }
  return ok ? byte : kUnconnectedStatus;
}

void PpdevBus::EmergencyStop() noexcept {
  // A signal handler may interrupt code between a failed call and its look at errno, as in
  // Access(); restoring the value keeps that code's error right.
  const int savedErrno = errno;
  for (const Port& port : ports_) {
    if (port.fd < 0) continue;
    unsigned char zero = 0;
    // Calls the ioctl directly and ignores its result, since Access() would build strings on
    // failure and so allocate memory.
    sys_.Ioctl(port.fd, PPWDATA, &zero);
  }
  errno = savedErrno;
}

// Hands the text over and empties the member in one step.
std::string PpdevBus::TakeFailure() { return std::exchange(failure_, {}); }

}  // namespace zabs

#endif  // __linux__
