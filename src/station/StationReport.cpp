// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/StationReport.h"

#include <cmath>

#include "common/NumberText.h"
#include "rotor/Frames.h"

namespace zabs {

namespace {

// Turns the station's state into plain log texts: its place, its encoders, limits and pointing
// values, and the comparison of target and antenna. The functions keep nothing between calls; only
// MinuteLines does, remembering the last UTC minute seen. The locator and the place text both go
// through EastLongitude, so they agree on the side of the date line. Whatever speaks of the
// antenna takes its direction from AntennaInSkyFrame, so the printed error and the on-target
// verdict rest on the same figures. Due only says when a line is wanted and builds none.
constexpr const char* kObjectPrefix = "Object = ";

// The east longitude of a west-positive one, from -180 up to (not including) 180.
double EastLongitude(double longitudeWest) {
  // fmod keeps the sign of its first operand, so the result lies between -360 and 360 and one turn
  // either way is enough: 346.5833 west gives -346.5833, then 13.4167. Both 180 and -180 end as
  // -180.
  double east = std::fmod(-longitudeWest, 360.0);
  if (east >= 180) east -= 360;
  if (east < -180) east += 360;
  return east;
}

// The index of `value` (from 0) in steps of `step`, at most `last`.
int Step(double value, double step, int last) {
  const int i = static_cast<int>(std::floor(value / step));
  // The upper clamp keeps the far edge in the last step: latitude 90 gives 180 / 10 = 18, held at
  // field 17, and the square and sub-square then clamp to 9 and 23.
  return i < 0 ? 0 : i > last ? last : i;
}

std::string Degrees(double value) { return FormatFixed(value, 2); }

std::string Signed(double value) {
  const std::string text = FormatFixed(value, 2);
  // Comparing the rounded text catches every value that prints as minus zero, which a test of the
  // number's sign would not.
  if (text == "-0.00") return "+0.00";  // a tiny error short of zero says nothing of its side
  return text.front() == '-' ? text : "+" + text;
}

std::string EncoderLine(const char* axis, const AxisCode& code, double pulses, double excess, bool inverse) {
  std::string line = std::string(axis) + " encoder: ";
  // An axis without a code is reported as such; the comparison below is then false, so no excess
  // is printed.
  line += code ? EncoderCodeName(*code) : "no code";
  if (code == EncoderCode::GrayExcess) line += " (excess " + FormatFixed(excess, 0) + ")";
  line += ", " + FormatFixed(pulses, 0) + " pulses per 360 degrees, ";
  line += inverse ? "reversed" : "normal direction";
  return line;
}

}  // namespace

std::string LocatorOfPlace(double latitude, double longitudeWest) {
  const double lon = EastLongitude(longitudeWest) + 180;             // 0 .. 360
  const double lat = (std::isfinite(latitude) ? latitude : 0) + 90;  // 0 .. 180
  // Each step takes off what the larger ones covered. For 13.4167 E, 193.4167 gives field 9 (J),
  // the remaining 13.4167 gives square 6, and 1.4167 * 12 = 17.0004 gives sub-square 17 (R). With
  // 52.5208 N the whole locator is JO62RM.
  const int lonField = Step(lon, 20, 17);
  const int lonSquare = Step(lon - lonField * 20, 2, 9);
  const int lonSub = Step((lon - lonField * 20 - lonSquare * 2) * 12, 1, 23);
  const int latField = Step(lat, 10, 17);
  const int latSquare = Step(lat - latField * 10, 1, 9);
  const int latSub = Step((lat - latField * 10 - latSquare) * 24, 1, 23);
  return {static_cast<char>('A' + lonField),  static_cast<char>('A' + latField),
          static_cast<char>('0' + lonSquare), static_cast<char>('0' + latSquare),
          static_cast<char>('A' + lonSub),    static_cast<char>('A' + latSub)};
}

std::string PlaceText(double latitude, double longitudeWest) {
  const double east = EastLongitude(longitudeWest);
  return FormatFixed(std::fabs(latitude), 4) + (latitude < 0 ? " S, " : " N, ") +
         FormatFixed(std::fabs(east), 4) + (east < 0 ? " W" : " E");
}

std::string StationNotSetWarning(const std::string& path, double latitude, double longitudeWest) {
  return "WARNING: station not set: every target is computed for " + PlaceText(latitude, longitudeWest) +
         ", which is no station's real place. Set QTH-Lat. and QTH-Lon. in " + path +
         " (latitude north positive, longitude WEST positive), or save the station with Config > Set-up... "
         "in the window program.";
}

std::vector<std::string> StartUpLines(const StationState& st, const MotionSettings& motion, int lpt,
                                      std::string_view driver) {
  std::vector<std::string> lines;
  lines.push_back("Station: " + LocatorOfPlace(st.QthLatitude, st.QthLongitude) + ", " +
                  PlaceText(st.QthLatitude, st.QthLongitude) + " (QTH-Lat. " +
                  FormatFixed(st.QthLatitude, 4) + ", QTH-Lon. " + FormatFixed(st.QthLongitude, 4) + ")");
  lines.push_back("Port: LPT" + IntegerText(lpt) + ", driver: " + std::string(driver));
  lines.push_back(EncoderLine("AZ", st.AzCode, st.AzPulsesPer360, st.AzExcessValue, st.AzInverse));
  lines.push_back(EncoderLine("EL", st.ElCode, st.ElPulsesPer360, st.ElExcessValue, st.ElInverse));
  const TravelLimits limits = motion.Limits();
  const std::string range = "AZ " + Degrees(limits.AzMin) + " to " + Degrees(limits.AzMax) + ", EL " +
                            Degrees(limits.ElMin) + " to " + Degrees(limits.ElMax);
  // Limits equal to those of a default MotionSettings count as none set, the same test
  // StationCore::SkyInput makes. The range is printed in both cases.
  lines.push_back(limits == MotionSettings{}.Limits() ? "Soft limits: none (" + range + ")"
                                                      : "Soft limits: " + range + " (encoder readings)");
  lines.push_back("Pointing: tolerance AZ " + Degrees(st.AzPrecision) + ", EL " + Degrees(st.ElPrecision) +
                  "; offset AZ " + Degrees(st.AzOffset) + ", EL " + Degrees(st.ElOffset) + "; park AZ " +
                  Degrees(st.AzParkPosition) + ", EL " + Degrees(st.ElParkPosition));
  return lines;
}

std::string AntennaLine(const StationState& st) {
  const AzEl antenna = AntennaInSkyFrame(st);
  return "Antenna points at AZ " + Degrees(antenna.Az) + ", EL " + Degrees(antenna.El);
}

bool OnTarget(const StationState& st) {
  const AzEl antenna = AntennaInSkyFrame(st);
  // The tolerance counts by its size, so a negative one works like its positive, and an error
  // exactly as large as the tolerance is still on target.
  return std::fabs(st.AzTarget - antenna.Az) <= std::fabs(st.AzPrecision) &&
         std::fabs(st.ElTarget - antenna.El) <= std::fabs(st.ElPrecision);
}

std::string TargetNameOfLabel(std::string_view label) {
  const std::string_view prefix = kObjectPrefix;
  // substr cuts at the label's end, so a label shorter than the prefix simply does not match, and
  // remove_prefix runs only when the whole prefix is there.
  if (label.substr(0, prefix.size()) == prefix) label.remove_prefix(prefix.size());
  return std::string(label);
}

std::string TrackingMinuteLine(std::string_view targetName, const StationState& st) {
  const AzEl antenna = AntennaInSkyFrame(st);
  // The errors come from the unrounded angles and can differ in the last digit from the printed
  // ones: 10.004 and 9.996 both print as 10.00, yet their error prints as +0.01.
  return std::string(targetName) + ": target AZ " + Degrees(st.AzTarget) + ", EL " + Degrees(st.ElTarget) +
         "; antenna AZ " + Degrees(antenna.Az) + ", EL " + Degrees(antenna.El) + "; error AZ " +
         Signed(st.AzTarget - antenna.Az) + ", EL " + Signed(st.ElTarget - antenna.El) + "; " +
         (OnTarget(st) ? "on target" : "not on target");
}

bool MinuteLines::Due(double utc, bool tracking) {
  if (!tracking || !std::isfinite(utc)) {
    // Forgetting the minute makes the next tracking start afresh, with its first tick only noted.
    minute_.reset();
    return false;
  }
  // Counted to the nearest millisecond, so that an instant a rounding error short of
  // a whole minute counts as that minute.
  const auto ms = static_cast<std::int64_t>(std::llround(utc * 86400000.0));
  // Rounds down on both sides of zero, where plain division would put -1 ms and 1 ms into the same
  // minute 0. Here -1 and -60000 give -1, and -60001 gives -2.
  const std::int64_t minute = ms >= 0 ? ms / 60000 : -((-ms + 59999) / 60000);
  if (!minute_) {
    minute_ = minute;
    return false;
  }
  // Any change of minute counts, so a clock set back also gives a line, and a jump over several
  // minutes gives just one.
  if (minute == *minute_) return false;
  minute_ = minute;
  return true;
}

}  // namespace zabs
