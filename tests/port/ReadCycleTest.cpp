// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/ReadCycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zabs {
namespace {

// Records every port access and every wait of the port component, in order, and
// answers status reads from a table keyed by the control register value.
class RecordingPort : public PortBus, public Clock {
 public:
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    log.push_back("out " + std::to_string(address - kLpt1Base) + "=" + std::to_string(value));
    if (address == kLpt1Base + 2) control = value;
  }
  std::uint8_t PortIn(std::uint16_t address) override {
    log.push_back("in " + std::to_string(address - kLpt1Base));
    return status[control & 7];
  }
  void EmergencyStop() noexcept override {}
  std::int64_t SteadyMicros() override { return 0; }
  void SleepMs(int ms) override { log.push_back("wait " + std::to_string(ms)); }
  double LocalNow() override { return 0; }
  double UtcOffsetDays() override { return 0; }

  std::vector<std::string> log;
  std::uint8_t control = 0;
  std::uint8_t status[8] = {0x78, 0x78, 0x78, 0x78, 0x78, 0x78, 0x78, 0x78};
};

TEST(ReadCycle, AccessSequenceOfOneTick) {
  RecordingPort rec;
  ParallelPort port(rec);
  RunReadCycle(port, rec, 0x0119);  // only the low byte goes to the port
  const std::vector<std::string> expected = {
      "out 2=3",  "out 0=25", "wait 5",  "out 2=2",  "out 0=25", "wait 5",   "in 1",     "wait 1",
      "out 2=1",  "out 0=25", "wait 5",  "in 1",     "wait 1",   "out 2=0",  "out 0=25", "wait 5",
      "in 1",     "wait 1",   "out 2=7", "out 0=25", "wait 5",   "in 1",     "wait 1",   "out 2=6",
      "out 0=25", "wait 5",   "in 1",    "wait 1",   "out 2=5",  "out 0=25",
  };
  EXPECT_EQ(rec.log, expected);
}

TEST(ReadCycle, LinesFollowThePinConventionsAndWeights) {
  RecordingPort rec;
  ParallelPort port(rec);
  // A line counts as 1 when status bit 7 is set or bits 6..3 are clear.
  rec.status[2] = 0xF8;          // azimuth bits 0-4: only the highest line (weight 16)
  rec.status[1] = 0x78 & ~0x08;  // azimuth bits 5-9: only the lowest line (weight 32)
  rec.status[0] = 0x80;          // azimuth bits 10-14: all five lines
  rec.status[7] = 0x78 & ~0x40;  // elevation bits 0-4: weight 8
  rec.status[6] = 0x78 & ~0x20;  // elevation bits 5-9: weight 128
  const EncoderLines lines = RunReadCycle(port, rec, 0);
  EXPECT_EQ(lines.AzGroups[0], 16);
  EXPECT_EQ(lines.AzGroups[1], 32);
  EXPECT_EQ(lines.AzGroups[2], 0x7C00);
  EXPECT_EQ(lines.ElGroups[0], 8);
  EXPECT_EQ(lines.ElGroups[1], 128);
  EXPECT_TRUE(lines.AzBits[4]);
  EXPECT_TRUE(lines.AzBits[5]);
  EXPECT_FALSE(lines.AzBits[6]);
  EXPECT_TRUE(lines.ElBits[3]);
  EXPECT_TRUE(lines.ElBits[7]);
}

}  // namespace
}  // namespace zabs
