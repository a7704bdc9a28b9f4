// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless station's log: one line on standard error for every state change the
// core reports (target, tracking, status line, port problems) and for every network
// client that comes and goes, each with its UTC time.

#include <string>

#include "common/Clock.h"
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

}  // namespace zabs
