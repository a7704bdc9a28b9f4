#pragma once
// The main window as the rotator of the network control server: "p" reads the
// antenna position, "P" makes the network client the target source, "S" and "K"
// are the Stop tracking and Park Antenna commands.

#include <functional>

#include "app/MainUnit.h"
#include "net/RotctlProtocol.h"

namespace zabs {

class MainFormRotator : public RotatorControl {
 public:
  explicit MainFormRotator(TMainForm& form) : form_(form) {}

  // The encoder reading minus the offsets: the frame of SetPosition, since the
  // pointing step drives the reading to target plus offset.
  RotatorPosition GetPosition() override;
  // The first target of a network client (or the first after tracking stopped)
  // takes over as the satellite tracker command does: tracking stops, the other
  // target sources halt, the celestial marks go and the Object label reads
  // "Object = Network". Every target is stored and shown in the tracking labels,
  // with tracking on; the next poll tick points at it (the motor lines change only
  // there). A following target while the client still tracks only moves the
  // target, so the motor lines do not drop out.
  int SetPosition(double az, double el) override;
  int Stop() override;
  int Park() override;
  std::uint32_t Status() override;
  std::string Info() override;

  // Halts the target sources this class does not know of (the tracking data
  // window's recalculation); called when a client takes over.
  std::function<void()> HaltOtherSources;

 private:
  TMainForm& form_;
};

}  // namespace zabs
