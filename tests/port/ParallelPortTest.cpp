// SPDX-License-Identifier: GPL-3.0-or-later
// The port component over a bus that records every register access.

#include "port/ParallelPort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace zabs {
namespace {

// Drives a ParallelPort over a bus that logs accesses in order, so a test can compare both the
// register addresses and the number of accesses. The port turns a selected LPT number into a base
// address, with data at the base, status at base + 1 and control at base + 2. A status read goes
// through the bus and also refreshes the pin flags, so the flags are looked at after a read. Tests
// set the byte the bus will answer with before they read.
struct Access {
  bool out;
  std::uint16_t address;
  std::uint8_t value;
  bool operator==(const Access&) const = default;
};

// Answers reads with whatever status holds, at any address, and logs that byte with the read. A
// wrong address therefore shows up in the log, not in the value returned.
class RecordingBus final : public PortBus {
 public:
  void PortOut(std::uint16_t address, std::uint8_t value) override { log.push_back({true, address, value}); }
  std::uint8_t PortIn(std::uint16_t address) override {
    log.push_back({false, address, status});
    return status;
  }
  void EmergencyStop() noexcept override {}

  std::vector<Access> log;
  std::uint8_t status = 0;
};

class ParallelPortTest : public ::testing::Test {
 protected:
  // Must stay above lpt: members are built in declaration order and lpt is constructed with the
  // bus.
  RecordingBus bus;
  ParallelPort lpt{bus};
};

TEST_F(ParallelPortTest, OnlyOneAndTwoSelectAPort) {
  EXPECT_EQ(lpt.PortBase(), 0x378);
  // Port 2 is selected first so that an ignored value can be told from a fall back to the default
  // 0x378.
  lpt.SelectPort(2);
  for (int value : {3, 0, -1, 378}) {
    lpt.SelectPort(value);
    EXPECT_EQ(lpt.PortBase(), 0x278) << "after Lpt := " << value;
  }
  lpt.SelectPort(1);
  EXPECT_EQ(lpt.PortBase(), 0x378);
}

TEST_F(ParallelPortTest, RegisterWritesAreOneOutputAtTheSelectedPort) {
  lpt.WriteData(0x12);
  lpt.WriteControl(5);
  lpt.SelectPort(2);
  lpt.WriteData(0x21);
  lpt.WriteControl(7);
  const std::vector<Access> expected = {
      {true, 0x378, 0x12}, {true, 0x37A, 5}, {true, 0x278, 0x21}, {true, 0x27A, 7}};
  EXPECT_EQ(bus.log, expected);
}

TEST_F(ParallelPortTest, StatusReadsAreOneInputAtTheSelectedPort) {
  bus.status = 0x55;
  EXPECT_EQ(lpt.ReadStatus(), 0x55);
  lpt.SelectPort(2);
  // The byte changes between the reads, so an answer kept from the first one would fail.
  bus.status = 0x56;
  EXPECT_EQ(lpt.ReadStatus(), 0x56);
  const std::vector<Access> expected = {{false, 0x379, 0x55}, {false, 0x279, 0x56}};
  EXPECT_EQ(bus.log, expected);
}

TEST_F(ParallelPortTest, TheFirstStatusByteSetsTheFlagsWhateverItsValue) {
  // 0x00: every line active, and the flags must say so from the first read on.
  bus.status = 0x00;
  EXPECT_EQ(lpt.ReadStatus(), 0x00);
  EXPECT_TRUE(lpt.Pin10() && lpt.Pin11() && lpt.Pin12() && lpt.Pin13() && lpt.Pin15());
}

// A flag is true when its status bit is 0: pin 11 is bit 7, pin 10 bit 6, pin 12 bit 5, pin 13 bit
// 4 and pin 15 bit 3. For 0xA8, bits 7, 5 and 3 are set, so pins 11, 12 and 15 are false and pins
// 10 and 13 true.
struct PinCase {
  std::uint8_t status;
  bool pin10, pin11, pin12, pin13, pin15;
};

// The cast makes the status print as a number; a std::uint8_t would go to the stream as a
// character.
void PrintTo(const PinCase& c, std::ostream* os) { *os << "status " << int{c.status}; }

class ParallelPortPins : public ParallelPortTest, public ::testing::WithParamInterface<PinCase> {};

TEST_P(ParallelPortPins, FlagsFollowTheStatusByte) {
  const PinCase& c = GetParam();
  bus.status = c.status;
  lpt.ReadStatus();
  EXPECT_EQ(lpt.Pin10(), c.pin10);
  EXPECT_EQ(lpt.Pin11(), c.pin11);
  EXPECT_EQ(lpt.Pin12(), c.pin12);
  EXPECT_EQ(lpt.Pin13(), c.pin13);
  EXPECT_EQ(lpt.Pin15(), c.pin15);
}

// 0x78 and 0x7F differ in the low three bits only and must give the same flags.
INSTANTIATE_TEST_SUITE_P(StatusBytes, ParallelPortPins,
                         ::testing::Values(PinCase{0x87, true, false, true, true, true},
                                           PinCase{0x78, false, true, false, false, false},
                                           PinCase{0x7F, false, true, false, false, false},
                                           PinCase{0xA8, true, false, false, true, false}),
                         [](const auto& info) {
                           // GoogleTest needs unique names of letters, digits and underscores.
                           // "Status87" takes 9 bytes with its terminator, so 16 is enough.
                           char name[16];
                           std::snprintf(name, sizeof name, "Status%02X", info.param.status);
                           return std::string(name);
                         });

TEST_F(ParallelPortTest, IdleReadReadsTheStatusAndAnswersPause) {
  bus.status = 0x40;
  lpt.Pause = true;
  EXPECT_TRUE(lpt.IdleRead());
  lpt.Pause = false;
  EXPECT_FALSE(lpt.IdleRead());
  // 0x40 sets bit 6, so the idle read has refreshed the flags as ReadStatus does. The log shows
  // that it reads the port whether Pause is set or not.
  EXPECT_FALSE(lpt.Pin10());
  const std::vector<Access> expected = {{false, 0x379, 0x40}, {false, 0x379, 0x40}};
  EXPECT_EQ(bus.log, expected);
}

}  // namespace
}  // namespace zabs
