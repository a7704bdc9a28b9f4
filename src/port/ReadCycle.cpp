// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/ReadCycle.h"

#include <array>

namespace zabs {
namespace {

enum class Group { None, Az0, Az1, Az2, El0, El1 };

struct Step {
  std::uint8_t control;
  Group group;
};

// The select sequence; the control register keeps 5 until the next tick.
constexpr std::array<Step, 7> kSteps{{{3, Group::None},
                                      {2, Group::Az0},
                                      {1, Group::Az1},
                                      {0, Group::Az2},
                                      {7, Group::El0},
                                      {6, Group::El1},
                                      {5, Group::None}}};

// Adds the five lines of `group` from the port's pin flags.
void TakeGroup(const ParallelPort& port, Group group, EncoderLines& lines) {
  // The five lines, highest weight first; a line counts as 1 when its pin is low
  // (for pin 11 the port reads the level inverted, so the flag is false then).
  const std::array<bool, 5> on{!port.Pin11(), port.Pin10(), port.Pin12(), port.Pin13(), port.Pin15()};
  int firstBit = 0;
  std::uint16_t* groupValue = nullptr;
  bool* bits = nullptr;
  switch (group) {
    case Group::Az0:
      firstBit = 0;
      groupValue = &lines.AzGroups[0];
      bits = lines.AzBits.data();
      break;
    case Group::Az1:
      firstBit = 5;
      groupValue = &lines.AzGroups[1];
      bits = lines.AzBits.data();
      break;
    case Group::Az2:
      firstBit = 10;
      groupValue = &lines.AzGroups[2];
      bits = lines.AzBits.data();
      break;
    case Group::El0:
      firstBit = 0;
      groupValue = &lines.ElGroups[0];
      bits = lines.ElBits.data();
      break;
    case Group::El1:
      firstBit = 5;
      groupValue = &lines.ElGroups[1];
      bits = lines.ElBits.data();
      break;
    case Group::None: return;
  }
  for (int k = 0; k < 5; ++k) {
    if (!on[static_cast<std::size_t>(k)]) continue;
    const int bit = firstBit + 4 - k;
    *groupValue = static_cast<std::uint16_t>(*groupValue + (1u << bit));
    bits[bit] = true;
  }
}

}  // namespace

void ReadCycle::Begin() {
  lines_ = EncoderLines{};
  step_ = 0;
  readDue_ = false;
  done_ = false;
}

std::optional<int> ReadCycle::Next(ParallelPort& port, std::uint16_t driveWord) {
  if (done_) return std::nullopt;
  const Step& step = kSteps[step_];
  if (readDue_) {
    readDue_ = false;
    port.ReadStatus();
    TakeGroup(port, step.group, lines_);
    ++step_;
    return kReadWaitMs;
  }
  port.WriteControl(step.control);
  port.WriteData(static_cast<std::uint8_t>(driveWord & 0xFF));
  if (step_ + 1 == kSteps.size()) {  // the last step neither waits nor reads
    done_ = true;
    return std::nullopt;
  }
  if (step.group == Group::None) {
    ++step_;
  } else {
    readDue_ = true;
  }
  return kSelectWaitMs;
}

EncoderLines RunReadCycle(ParallelPort& port, Clock& clock, std::uint16_t driveWord) {
  ReadCycle cycle;
  cycle.Begin();
  while (const std::optional<int> wait = cycle.Next(port, driveWord)) clock.SleepMs(*wait);
  return cycle.Lines();
}

}  // namespace zabs
