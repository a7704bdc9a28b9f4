// SPDX-License-Identifier: GPL-3.0-or-later
#include "stationd/StationLog.h"

#include <cstdio>

#include "astro/AstroMath.h"
#include "common/NumberText.h"
#include "station/StationCore.h"

namespace zabs {

std::string LogLine(double utc, const std::string& text) {
  const DateTimeParts t = DecodeDateTime(utc);
  return IntegerText(t.Year, 4) + "-" + IntegerText(t.Month, 2) + "-" + IntegerText(t.Day, 2) + "T" +
         IntegerText(t.Hour, 2) + ":" + IntegerText(t.Minute, 2) + ":" + IntegerText(t.Second, 2) + "Z " +
         text;
}

void StationLog::Log(const std::string& text) { Write(text); }

void StationLog::Write(const std::string& text) {
  // A multi-line message (a device failure) stays one entry: its line breaks go.
  std::string oneLine = text;
  for (char& c : oneLine) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  const std::string line = LogLine(clock_.LocalNow() + clock_.UtcOffsetDays(), oneLine) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void StationReporter::StartUp(int lpt, const std::string& driver) {
  for (const std::string& line : StartUpLines(core_.State(), core_.Motion(), lpt, driver)) log_.Write(line);
}

void StationReporter::PollTickDone() {
  const StationState& st = core_.State();
  if (!antennaTold_ && core_.SkyInput().AntennaKnown) {
    antennaTold_ = true;
    log_.Write(AntennaLine(st));
  }
  if (minutes_.Due(clock_.LocalNow() + clock_.UtcOffsetDays(), st.TrackingActive)) {
    log_.Write(TrackingMinuteLine(TargetNameOfLabel(core_.View().Target.Name), st));
  }
}

}  // namespace zabs
