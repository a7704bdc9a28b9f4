// SPDX-License-Identifier: GPL-3.0-or-later
#include "stationd/StationLog.h"

#include <cstdio>

#include "astro/AstroMath.h"
#include "common/NumberText.h"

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

}  // namespace zabs
