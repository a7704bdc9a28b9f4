// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless station's log: one line on standard error for every state change the
// core reports (target, tracking, status line, port problems) and for every network
// client that comes and goes, each with its UTC time.

#include <string>

#include "common/Clock.h"
#include "station/StationReport.h"
#include "station/StationView.h"

namespace zabs {

// "2026-12-16T09:45:48Z " and the text.
std::string LogLine(double utc, const std::string& text);

class StationLog : public StationListener {
 public:
  explicit StationLog(Clock& clock) : clock_(clock) {}
  void Log(const std::string& text) override;
  // Writes one line now.
  void Write(const std::string& text);

 private:
  Clock& clock_;
};

class StationCore;

// What the station is and does, in the log: at start its place, port, encoders,
// limits and pointing values (StartUpLines); after the first poll tick that read
// the encoders, where the antenna points; while tracking, one line each UTC minute
// comparing the target with the antenna (TrackingMinuteLine).
class StationReporter : public StationListener {
 public:
  StationReporter(const StationCore& core, StationLog& log, Clock& clock)
      : core_(core), log_(log), clock_(clock) {}
  // After the core's Start, which reads the settings.
  void StartUp(int lpt, const std::string& driver);
  void PollTickDone() override;

 private:
  const StationCore& core_;
  StationLog& log_;
  Clock& clock_;
  bool antennaTold_ = false;
  MinuteLines minutes_;
};

}  // namespace zabs
