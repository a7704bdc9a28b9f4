// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bus of a port that could not be opened: writes go nowhere and every read gives
// 0x7F, what an unconnected PC port's status register shows (BUSY reads inverted, the
// other lines float high). The program keeps running with the motor lines dead and
// the encoder lines reading as all 0, rather than driving something it was not told to.

#include "port/PortBus.h"

namespace zabs {

inline constexpr std::uint8_t kUnconnectedStatus = 0x7F;

class DisconnectedBus final : public PortBus {
 public:
  void PortOut(std::uint16_t, std::uint8_t) override {}
  std::uint8_t PortIn(std::uint16_t) override { return kUnconnectedStatus; }
  void EmergencyStop() noexcept override {}
};

}  // namespace zabs
