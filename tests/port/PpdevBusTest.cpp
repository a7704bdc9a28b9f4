// SPDX-License-Identifier: GPL-3.0-or-later
// The ppdev bus over fake system calls: which ioctls reach the device for each
// register, how failures are worded and reported, and that ports are released.

#include "port/PpdevBus.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zabs {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Runs PpdevBus over a fake system layer that records ioctls, opens and closes, and fails where a
// test tells it to. The bus opens and claims a device, turns register addresses into ioctls, and
// hands out failure texts through TakeFailure. The port chosen with OpenPort is kept, while a
// write to the other one opens, claims, writes, releases and closes. A read puts that other port
// in use and keeps it open. Descriptors in the log tell the openings apart.
struct Call {
  int fd;
  unsigned long request;
  int value;  // the byte passed, or -1 for requests without one
  bool operator==(const Call&) const = default;
};

// Stands in for the kernel. Set nodes, openErrors, ioctlErrors and status before the call they
// should affect; calls, closed, openFds and opens tell what the bus did.
class FakePpdev final : public PpdevSyscalls {
 public:
  int Stat(const char* path, struct stat* st) noexcept override {
    auto it = nodes.find(path);
    if (it == nodes.end()) {
      errno = ENOENT;
      return -1;
    }
    *st = {};
    st->st_mode = it->second;
    // Group 0 is what lets the permission case expect the group name "root" in the advice.
    st->st_gid = 0;
    return 0;
  }
  int Open(const char* path, int flags) noexcept override {
    openFlags = flags;
    // Counted before the error check, so failed attempts count too and a hidden retry can be
    // noticed.
    ++opens;
    if (auto it = openErrors.find(path); it != openErrors.end()) {
      errno = it->second;
      return -1;
    }
    const int fd = nextFd++;
    openFds[fd] = path;
    return fd;
  }
  int Ioctl(int fd, unsigned long request, void* arg) noexcept override {
    // Only these requests point at a byte. For the others arg is not dereferenced, and the log
    // gets -1.
    const bool hasByte = request == PPWDATA || request == PPWCONTROL || request == PPRSTATUS ||
                         request == PPRDATA || request == PPRCONTROL;
    auto* byte = static_cast<unsigned char*>(arg);
    // Filled in before the call is logged and even when the request is set to fail. A bus that
    // ignored the error would return 0x5A instead of 0x7F.
    if (request == PPRSTATUS) *byte = status;
    calls.push_back({fd, request, hasByte ? int{*byte} : -1});
    if (auto it = ioctlErrors.find(request); it != ioctlErrors.end()) {
      errno = it->second;
      return -1;
    }
    return 0;
  }
  int Close(int fd) noexcept override {
    closed.push_back(fd);
    openFds.erase(fd);
    return 0;
  }

  // Stat looks here while Open goes by openErrors, so a node can exist and still refuse to open.
  std::map<std::string, mode_t> nodes{{"/dev/parport0", S_IFCHR | 0660}, {"/dev/parport1", S_IFCHR | 0660}};
  std::map<std::string, int> openErrors;
  std::map<unsigned long, int> ioctlErrors;
  std::vector<Call> calls;
  std::vector<int> closed;
  std::map<int, std::string> openFds;
  // Numbers are not reused, so 11 and 12 in a log are two separate openings even if they are the
  // same device.
  int nextFd = 10;
  int openFlags = 0;
  int opens = 0;
  unsigned char status = 0x5A;
};

class PpdevBusTest : public ::testing::Test {
 protected:
  // Outlives the bus in every test, because the bus is a local of the test body and its destructor
  // still makes calls here.
  FakePpdev sys;
};

TEST_F(PpdevBusTest, OpensExclusivelyAndMapsTheRegisters) {
  PpdevBus bus("/dev/parport0", "/dev/parport1", sys);
  ASSERT_EQ(bus.OpenPort(1), "");
  // The mask leaves the access mode and ignores any other flags the bus passes to open.
  EXPECT_EQ(sys.openFlags & O_ACCMODE, O_RDWR);
  bus.PortOut(0x378, 0x12);
  bus.PortOut(0x37A, 0x05);
  bus.PortOut(0x379, 0x33);  // status: read-only
  bus.PortOut(0x37B, 0x44);  // nothing behind it through ppdev
  EXPECT_EQ(bus.PortIn(0x379), 0x5A);
  bus.PortOut(0x27A, 0x07);            // LPT2 is not in use: opened for this write only
  EXPECT_EQ(bus.PortIn(0x279), 0x5A);  // polled: now it is in use, and kept
  // The writes to 0x379 and 0x37B leave no entry. Descriptor 11 is the passing write to LPT2,
  // claimed without PPEXCL and released at once; descriptor 12 is the read that takes LPT2 into
  // use, this time with PPEXCL.
  const std::vector<Call> expected = {{10, PPEXCL, -1},       {10, PPCLAIM, -1},     {10, PPWDATA, 0x12},
                                      {10, PPWCONTROL, 0x05}, {10, PPRSTATUS, 0x5A}, {11, PPCLAIM, -1},
                                      {11, PPWCONTROL, 0x07}, {11, PPRELEASE, -1},   {12, PPEXCL, -1},
                                      {12, PPCLAIM, -1},      {12, PPRSTATUS, 0x5A}};
  EXPECT_EQ(sys.calls, expected);
  EXPECT_EQ(sys.closed, std::vector<int>{11});
  EXPECT_EQ(sys.openFds.at(12), "/dev/parport1");
}

// The start-up zeroing of LPT1 while the station uses LPT2: LPT1 is neither kept
// (a printer there stays usable) nor reported when it does not exist.
TEST_F(PpdevBusTest, APortNotInUseIsOnlyPassedThroughForItsWrites) {
  struct Case {
    const char* name;
    bool exists;
    int openError;
    std::vector<Call> calls;
    bool reported;
  };
  // Each write is its own opening, hence descriptors 11 and 12 for two writes, while 10 is LPT2. A
  // missing node and ENXIO both mean there is no port to zero and stay silent; EACCES means a port
  // may be there but was not zeroed, so it is reported.
  const Case cases[] = {
      {"present",
       true,
       0,
       {{11, PPCLAIM, -1},
        {11, PPWDATA, 0},
        {11, PPRELEASE, -1},
        {12, PPCLAIM, -1},
        {12, PPWCONTROL, 0},
        {12, PPRELEASE, -1}},
       false},
      {"missing", false, 0, {}, false},
      {"no such hardware", true, ENXIO, {}, false},
      {"no permission", true, EACCES, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake per row, so that descriptors start at 10 again and errors do not carry over.
    FakePpdev fake;
    if (!c.exists) fake.nodes.erase("/dev/parport0");
    if (c.openError != 0) fake.openErrors["/dev/parport0"] = c.openError;
    PpdevBus bus("/dev/parport0", "/dev/parport1", fake);
    ASSERT_EQ(bus.OpenPort(2), "");
    // Drops the claim of LPT2 from the log and leaves just what the LPT1 writes cause.
    fake.calls.clear();
    bus.PortOut(0x378, 0);
    bus.PortOut(0x37A, 0);
    EXPECT_EQ(fake.calls, c.calls);
    EXPECT_FALSE(bus.IsOpen(1));
    EXPECT_EQ(fake.openFds.size(), 1u) << "only LPT2 stays open";
    const std::string failure = bus.TakeFailure();
    EXPECT_EQ(!failure.empty(), c.reported) << failure;
    if (c.reported) {
      EXPECT_THAT(failure, AllOf(HasSubstr("LPT1"), HasSubstr(std::strerror(c.openError))));
    }
    // Fails again in the no-permission row, but must not bring the same report back.
    bus.PortOut(0x378, 0);
    EXPECT_EQ(bus.TakeFailure(), "") << "reported once";
  }
}

TEST_F(PpdevBusTest, EmergencyStopAndDestructionDropTheMotorLines) {
  {
    PpdevBus bus("/dev/parport0", "/dev/parport1", sys);
    ASSERT_EQ(bus.OpenPort(2), "");
    bus.PortOut(0x278, 0x11);
    sys.calls.clear();
    bus.EmergencyStop();
    // One write only: LPT1 was not opened, so the stop must not touch it. The port stays open and
    // claimed.
    EXPECT_EQ(sys.calls, (std::vector<Call>{{10, PPWDATA, 0}}));
    sys.calls.clear();
  }
  // The data lines are zeroed again on destruction, before the release, since ppdev accepts
  // register writes from a descriptor only while it holds the claim.
  EXPECT_EQ(sys.calls, (std::vector<Call>{{10, PPWDATA, 0}, {10, PPRELEASE, -1}}));
  EXPECT_EQ(sys.closed, std::vector<int>{10});
}

// One way for OpenPort to fail, and the words the message must contain: the operation that failed
// and the advice that fits the cause.
struct OpenFailure {
  const char* name;
  const char* path;
  mode_t mode;                 // 0: the path does not exist
  int openError;               // 0: open succeeds
  unsigned long failingIoctl;  // 0: none
  int ioctlError;
  const char* operation;
  const char* fix;
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class PpdevOpenFailure : public PpdevBusTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(PpdevOpenFailure, NamesDeviceOperationReasonAndFix) {
  const OpenFailure& c = GetParam();
  // Leaves just the row's own path, or none when mode is 0, so the default nodes cannot hide a
  // failure.
  sys.nodes.clear();
  if (c.mode != 0) sys.nodes[c.path] = c.mode;
  if (c.openError != 0) sys.openErrors[c.path] = c.openError;
  if (c.failingIoctl != 0) sys.ioctlErrors[c.failingIoctl] = c.ioctlError;

  PpdevBus bus(c.path, "/dev/parport1", sys);
  const std::string problem = bus.OpenPort(1);
  EXPECT_THAT(problem, AllOf(HasSubstr("LPT1"), HasSubstr(c.path), HasSubstr(c.operation), HasSubstr(c.fix),
                             HasSubstr("disconnected")));
  // The row holds at most one errno. Missing and RegularFile hold none, so the system's reason is
  // not checked for them.
  const int error = c.openError != 0 ? c.openError : c.ioctlError;
  if (error != 0) {
    EXPECT_THAT(problem, HasSubstr(std::strerror(error)));
  }
  EXPECT_FALSE(bus.IsOpen(1));
  EXPECT_TRUE(sys.openFds.empty()) << "a device that failed to claim stays open";
  // The port then behaves as unconnected, and opening is not retried.
  const int opens = sys.opens;
  EXPECT_EQ(bus.PortIn(0x379), 0x7F);
  bus.PortOut(0x378, 0x01);
  EXPECT_EQ(sys.opens, opens);
}

// The advice depends on the step as well as on errno: ENXIO from open asks for "modprobe ppdev",
// but ENXIO from PPCLAIM for "modprobe -r lp". In the PPEXCL and PPCLAIM rows the device did open,
// so these also check that the descriptor is closed again.
INSTANTIATE_TEST_SUITE_P(
    Causes, PpdevOpenFailure,
    ::testing::Values(OpenFailure{"Missing", "/dev/parport0", 0, 0, 0, 0, "open", "modprobe ppdev"},
                      OpenFailure{"RegularFile", "/tmp/parport", S_IFREG | 0644, 0, 0, 0,
                                  "not a character device", "\"LPT1-Device\" in section \"Interface\""},
                      OpenFailure{"NoDriver", "/dev/parport0", S_IFCHR | 0660, ENXIO, 0, 0, "open",
                                  "modprobe ppdev"},
                      OpenFailure{"Permission", "/dev/parport0", S_IFCHR | 0660, EACCES, 0, 0, "open",
                                  "group \"root\" that owns /dev/parport0"},
                      OpenFailure{"NotPpdev", "/dev/ttyS0", S_IFCHR | 0660, 0, PPEXCL, ENOTTY, "PPEXCL",
                                  "not a parallel-port device"},
                      OpenFailure{"Busy", "/dev/parport0", S_IFCHR | 0660, 0, PPCLAIM, EBUSY, "PPCLAIM",
                                  "Another program or driver holds the port"},
                      OpenFailure{"HeldByDriver", "/dev/parport0", S_IFCHR | 0660, 0, PPCLAIM, ENXIO,
                                  "PPCLAIM", "modprobe -r lp"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PpdevBusTest, TheOtherPortFailingToOpenIsReportedOnce) {
  sys.nodes.erase("/dev/parport1");
  PpdevBus bus("/dev/parport0", "/dev/parport1", sys);
  ASSERT_EQ(bus.OpenPort(1), "");
  EXPECT_EQ(bus.TakeFailure(), "");
  bus.PortOut(0x278, 0);
  // This read is what makes the failure worth reporting. A write alone to a missing port stays
  // silent, as the "missing" row above shows.
  EXPECT_EQ(bus.PortIn(0x279), 0x7F);
  EXPECT_THAT(bus.TakeFailure(), AllOf(HasSubstr("LPT2"), HasSubstr("/dev/parport1")));
  // TakeFailure hands the text over and clears it; the write after it must not raise the same
  // failure again.
  EXPECT_EQ(bus.TakeFailure(), "");
  bus.PortOut(0x278, 0);
  EXPECT_EQ(bus.TakeFailure(), "");
}

TEST_F(PpdevBusTest, RegisterFailuresAreReportedWhenTheyStart) {
  PpdevBus bus("/dev/parport0", "/dev/parport1", sys);
  ASSERT_EQ(bus.OpenPort(1), "");
  sys.ioctlErrors[PPRSTATUS] = ENODEV;
  EXPECT_EQ(bus.PortIn(0x379), 0x7F);  // a failed read looks unconnected
  EXPECT_THAT(bus.TakeFailure(), AllOf(HasSubstr("LPT1"), HasSubstr("/dev/parport0"), HasSubstr("PPRSTATUS"),
                                       HasSubstr(std::strerror(ENODEV))));
  bus.PortIn(0x379);
  EXPECT_EQ(bus.TakeFailure(), "") << "a lasting failure is reported once";
  sys.ioctlErrors.clear();
  // The port stayed open through the failures, so reading works again without another OpenPort.
  EXPECT_EQ(bus.PortIn(0x379), 0x5A);
  // After the good read, a failure in another request counts as new and is reported under its own
  // name.
  sys.ioctlErrors[PPWDATA] = EIO;
  bus.PortOut(0x378, 0x01);
  EXPECT_THAT(bus.TakeFailure(), HasSubstr("PPWDATA"));
}

}  // namespace
}  // namespace zabs
