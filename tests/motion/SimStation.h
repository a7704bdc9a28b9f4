// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A station on the simulated rotator with a manual clock, run the way the poll tick
// runs the real one: every 200 ms the encoder read cycle (35 ms of waits, re-sending
// the word on the port), the decoding, then the pointing step while tracking or the
// guard alone while not; every drive write goes through the motion guard. Manual
// control, start tracking and park are the design's rules with the guard's clear.
//
// With Rules::Design the same station runs without any guard, exactly as the window
// program did before the guards: the design's pointing step and writes of DriveWord.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "motion/MotionGuard.h"
#include "motion/HysteresisPointing.h"
#include "port/ParallelPort.h"
#include "port/ReadCycle.h"
#include "port/SimulatedRotator.h"
#include "rotor/Decoding.h"
#include "rotor/DriveControl.h"

namespace zabs::test {

inline constexpr int kTimerMs = 200;

enum class Rules { Guarded, Design };

class SimStation {
 public:
  // The guard's settings, and where the antenna stands. Encoders: 15-bit Gray on
  // azimuth and 10-bit Gray on elevation, a common real station's.
  explicit SimStation(const MotionSettings& motion, double az = 180, double el = 20,
                      Rules rules = Rules::Guarded, double utcStart = 46000.5)
      : clock(utcStart), sim(clock, 1, az, el), guard(motion) {
    design_ = rules == Rules::Design;
    st.AzCode = st.ElCode = EncoderCode::Gray;
    st.AzPulsesPer360 = 32768;
    st.ElPulsesPer360 = 1024;
    st.AzPrecision = st.ElPrecision = 0.5;
    sim.FollowStation(&st);
    pointing.SetHysteresis(motion.HysteresisDegrees);
    Tick();  // the first reading
  }

  SimStation(const SimStation&) = delete;
  SimStation& operator=(const SimStation&) = delete;

  double Utc() { return clock.LocalNow() + clock.UtcOffsetDays(); }
  double Seconds() { return static_cast<double>(clock.SteadyMicros()) / 1e6; }

  // One poll tick, then the 200 ms until the next.
  void Tick() {
    const std::uint16_t onPort = design_ ? st.DriveWord : guard.Output();
    const EncoderLines lines = RunReadCycle(port, clock, onPort);
    DecodeEncoders(st, lines, work);
    if (st.TrackingActive) {
      bool pointed = true;
      if (design_) {
        pointed = PointingStep(st, ind, [this] { Write(DriveSource::Tracking); });
      } else {
        pointed = pointing.Step(st, ind, [this] { Write(TrackingSource()); });
        if (st.TrackingActive) ind = IndicatorsFor(guard.Output());
      }
      if (!pointed) status = "Status = Elevation < 0\u00B0";
    } else if (!design_) {
      // Not tracking: the guard still watches the manual lines and ends its holds.
      const std::uint16_t before = guard.Output();
      const GuardResult g = guard.Apply(st, DriveSource::Manual, clock.SteadyMicros(), Utc());
      if (g.Word != before) {
        written.push_back(g.Word);
        writtenAt.push_back(Seconds());
        port.WriteData(static_cast<std::uint8_t>(g.Word & 0xFF));
      }
      Handle(g);
    }
    clock.Advance(kTimerMs * 1000);
  }
  // Ticks for at least `seconds` of the station's time.
  void Run(double seconds) {
    const double end = Seconds() + seconds;
    while (Seconds() < end) Tick();
  }

  void StartTracking(double az, double el) {
    st.AzTarget = az;
    st.ElTarget = el;
    st.TargetKind = TargetKind::FixedPoint;
    st.TrackingActive = true;
    guard.Clear();
    pointing.Reset();
    status = "Status = tracking";
    StartTrackingDrive(st, ind, [this] { Write(DriveSource::Tracking); });
  }
  void Park() {
    StopTracking();
    guard.Clear();
    pointing.Reset();
    ParkDrive(st, ind, [this] { Write(DriveSource::Park); });
    status = "Status = Find parking position!";
  }
  void StopTracking() {
    if (!st.TrackingActive) return;
    st.TrackingActive = false;
    status = "Status = not tracking";
    st.DriveWord = 0;
    Write(DriveSource::Manual);
    ind = Indicators{};
  }

  std::uint8_t Data() const { return sim.DataRegister(1); }

  ManualClock clock;
  StationState st;
  Indicators ind;
  SimulatedRotator sim;
  ParallelPort port{sim, clock};
  DecodeState work;
  HysteresisPointing pointing;
  MotionGuard guard;
  ManualControl manual{st, ind, [this] { Write(DriveSource::Manual); }};
  std::string status;
  std::vector<std::uint16_t> written;  // every word a drive write put on the port
  std::vector<double> writtenAt;       // and when, seconds of the steady clock
  std::vector<GuardResult> latches;    // every result that latched the watchdog

 private:
  DriveSource TrackingSource() const {
    return st.TargetKind == TargetKind::ParkPosition ? DriveSource::Park : DriveSource::Tracking;
  }
  void Write(DriveSource source) {
    writtenAt.push_back(Seconds());
    if (design_) {
      written.push_back(st.DriveWord);
      port.WriteData(static_cast<std::uint8_t>(st.DriveWord & 0xFF));
      return;
    }
    const GuardResult g = guard.Apply(st, source, clock.SteadyMicros(), Utc());
    written.push_back(g.Word);
    port.WriteData(static_cast<std::uint8_t>(g.Word & 0xFF));
    Handle(g);
  }
  void Handle(const GuardResult& g) {
    if (g.JustLatched) {
      latches.push_back(g);
      // Tracking stops; the target stays. Held manual lines stay held (the guard
      // keeps them off) until the button is released and pressed again.
      if (st.TrackingActive) {
        st.TrackingActive = false;
        st.DriveWord = 0;
        ind = Indicators{};
      }
    }
    if (!g.Status.empty()) status = g.Status;
  }

  bool design_ = false;
};

// Switches of the relays over a series of words written to the data register, from
// all lines off: each line that changes from one word to the next counts once.
inline int RelaySwitches(const std::vector<std::uint16_t>& words) {
  int count = 0;
  unsigned previous = 0;
  for (std::uint16_t word : words) {
    unsigned changed = (word ^ previous) & 0xFFu;
    previous = word;
    while (changed != 0) {
      count += static_cast<int>(changed & 1u);
      changed >>= 1;
    }
  }
  return count;
}

}  // namespace zabs::test
