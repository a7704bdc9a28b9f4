// SPDX-License-Identifier: GPL-3.0-or-later
// The direct I/O bus over fake port instructions: the permission asked for, the
// 16-bit outputs, and that nothing reaches an address outside the two ports.

#include "port/DirectIoBus.h"

#ifdef ZABS_HAVE_DIRECT_IO

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace zabs {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

struct Op {
  char kind;  // 'p' ioperm, 'w' outw, 'b' outb, 'i' inb
  unsigned long port;
  unsigned long value;  // ioperm: count * 10 + on
  bool operator==(const Op&) const = default;
};

class FakeIo final : public DirectIoSyscalls {
 public:
  int Ioperm(unsigned long from, unsigned long count, int on) noexcept override {
    ops.push_back({'p', from, count * 10 + static_cast<unsigned long>(on)});
    if (on && iopermError != 0) {
      errno = iopermError;
      return -1;
    }
    return 0;
  }
  void OutW(std::uint16_t value, std::uint16_t port) noexcept override { ops.push_back({'w', port, value}); }
  void OutB(std::uint8_t value, std::uint16_t port) noexcept override { ops.push_back({'b', port, value}); }
  std::uint8_t InB(std::uint16_t port) noexcept override {
    ops.push_back({'i', port, 0});
    return 0xA5;
  }
  std::vector<Op> ops;
  int iopermError = 0;
};

TEST(DirectIoBusTest, WritesBothHalvesAndStaysWithinThePorts) {
  FakeIo io;
  {
    DirectIoBus bus(io);
    bus.PortOut(0x378, 0x12);  // nothing before access is granted
    ASSERT_EQ(bus.Open(), "");
    bus.PortOut(0x378, 0x12);
    bus.PortOut(0x27A, 0x05);
    bus.PortOut(0x37B, 0x01);  // its second half would reach 0x37C
    bus.PortOut(0x3BC, 0x01);  // not one of our ports
    EXPECT_EQ(bus.PortIn(0x279), 0xA5);
    EXPECT_EQ(bus.PortIn(0x3BD), 0x7F);
    bus.EmergencyStop();
  }
  const std::vector<Op> expected = {{'p', 0x378, 41},     {'p', 0x278, 41},  // Open
                                    {'w', 0x378, 0x1212}, {'w', 0x27A, 0x0505}, {'i', 0x279, 0},
                                    {'b', 0x378, 0},      {'b', 0x278, 0},  // EmergencyStop
                                    {'b', 0x378, 0},      {'b', 0x278, 0},  // destruction
                                    {'p', 0x378, 40},     {'p', 0x278, 40}};
  EXPECT_EQ(io.ops, expected);
}

TEST(DirectIoBusTest, RefusedPermissionIsExplainedAndNothingIsTouched) {
  FakeIo io;
  io.iopermError = EPERM;
  {
    DirectIoBus bus(io);
    EXPECT_THAT(bus.Open(),
                AllOf(HasSubstr("ioperm"), HasSubstr("0x378-0x37B"), HasSubstr(std::strerror(EPERM)),
                      HasSubstr("root"), HasSubstr("\"ppdev\""), HasSubstr("disconnected")));
    EXPECT_FALSE(bus.IsOpen());
    io.ops.clear();
    bus.PortOut(0x378, 1);
    EXPECT_EQ(bus.PortIn(0x379), 0x7F);
    bus.EmergencyStop();
  }
  EXPECT_TRUE(io.ops.empty());
}

}  // namespace
}  // namespace zabs

#endif
