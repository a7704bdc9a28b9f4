// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rotctld server's rotator: what network clients ask of the station, passed to
// the station core, in the sky's frame.

#include <string>

#include "net/RotctlProtocol.h"
#include "station/StationCore.h"

namespace zabs {

class NetworkRotator : public RotatorControl {
 public:
  explicit NetworkRotator(StationCore& core) : core_(core) {}
  RotatorPosition GetPosition() override { return core_.NetworkPosition(); }
  // Refused with RPRT -6 while the watchdog has stopped the motors (until the
  // client has said "S" or "R"); the range was checked by the session.
  int SetPosition(double az, double el) override { return core_.NetworkTarget(az, el); }
  int Stop() override { return core_.NetworkStop(); }
  int Park() override { return core_.NetworkPark(); }
  std::uint32_t Status() override { return core_.NetworkStatus(); }
  std::string Info() override { return std::string("Zentavor ABS ") + ZABS_VERSION; }
  // The range every session of this rotator reports and enforces: the soft limits
  // in the client's frame, so that "\dump_state", "P"'s answer and the guards agree.
  RotctlLimits Limits() const override;
  // Manual lines through every guard, fast above RotMove::FastAbove, until "S", a
  // new command or a limit; refused like "P" while the watchdog holds the motors.
  int Move(int direction, int speed) override;
  // Stops, and releases a watchdog that stopped the motors (logged).
  int Reset(int what) override;
  int SetSpeed(int speed) override;
  int Speed() override { return speed_; }
  void EndMove() override { core_.NetworkEndMove(); }

 private:
  StationCore& core_;
  int speed_ = RotMove::FastAbove;  // slow until a client asks for more
};

}  // namespace zabs
