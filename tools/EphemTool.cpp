// SPDX-License-Identifier: GPL-3.0-or-later
#include "EphemTool.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "astro/AstroMath.h"
#include "astro/JplEphemeris.h"
#include "astro/TrackRow.h"
#include "common/AsciiLower.h"
#include "common/Clock.h"
#include "common/NumberText.h"
#include "options/CommandLineWord.h"
#include "settings/AstronomySection.h"
#include "settings/IniFile.h"
#include "astro/LocatorPosition.h"
#include "motion/TrackPlanner.h"
#include "settings/MechanicsSection.h"
#include "settings/Settings.h"

namespace zabs {

namespace {

constexpr std::array<std::uint16_t, 7> kBands = {144, 432, 1296, 2304, 5760, 10368, 24048};

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0) && (y % 100 != 0 || y % 400 == 0); }

int DaysInMonth(std::int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Exactly `n` digits at `pos`, as a number.
std::optional<int> Digits(const std::string& s, std::size_t pos, std::size_t n) {
  if (pos + n > s.size()) return std::nullopt;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
  }
  return ParseIniInteger(std::string_view(s).substr(pos, n));
}

// A six-character Maidenhead locator: field letters A..R, square digits, sub-square
// letters A..X, letters in either case.
bool IsProperLocator(const std::string& upper) {
  if (upper.size() != 6) return false;
  auto in = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
  return in(upper[0], 'A', 'R') && in(upper[1], 'A', 'R') && in(upper[2], '0', '9') &&
         in(upper[3], '0', '9') && in(upper[4], 'A', 'X') && in(upper[5], 'A', 'X');
}

// Station and star texts as a settings file without keys gives them.
void TakeSettingsDefaults(StationState& station) {
  LoadStationSettings(IniFile::Load(std::string()), station);
}

// Every digit a double holds, so the value reads back exactly.
std::string Number(double v) { return FormatGeneral(v, 17); }

// The fields a target's computation writes, in output order after the instant.
struct RowFields {
  std::array<std::optional<double>, 9> Values;  // Azimuth .. MoonCentreDistance, RangeRate
};

// The precise and JPL models add the last column, RangeRate.
constexpr std::array<const char*, 10> kFieldNames = {
    "UTC",         "Azimuth", "Elevation",          "Gha",      "Declination", "Distance",
    "Attenuation", "Shift",   "MoonCentreDistance", "RangeRate"};

std::size_t FieldCount(AstronomyModel model) {
  return model != AstronomyModel::Classic ? kFieldNames.size() - 1 : kFieldNames.size() - 2;
}

RowFields FieldsOf(TargetKind target, AstronomyModel model, const TrackResult& r, bool shiftValid) {
  RowFields f;
  f.Values[0] = r.Azimuth;
  f.Values[1] = r.Elevation;
  f.Values[2] = r.Gha;
  f.Values[3] = r.Declination;
  if (target == TargetKind::Sun || target == TargetKind::Moon) f.Values[4] = r.Distance;
  if (target == TargetKind::Moon) {
    f.Values[5] = r.Attenuation;
    if (shiftValid) f.Values[6] = r.Shift;
    f.Values[7] = r.MoonCentreDistance;
  }
  if (model != AstronomyModel::Classic && (target == TargetKind::Sun || target == TargetKind::Moon)) {
    f.Values[8] = r.RangeRate;
  }
  return f;
}

// True when every value the row shows is a finite number.
bool AllFinite(const RowFields& f) {
  return std::all_of(f.Values.begin(), f.Values.end(),
                     [](const std::optional<double>& v) { return !v || std::isfinite(*v); });
}

// The option texts of a precise-model figure, its range and unit.
struct FigureOption {
  const char* name;
  double AstronomySettings::*field;
  double lowest, highest;
  const char* unit;
};
constexpr FigureOption kFigureOptions[] = {
    {"--height", &AstronomySettings::Height, kHeightMin, kHeightMax, "metres"},
    {"--dut1", &AstronomySettings::Dut1, kDut1Min, kDut1Max, "seconds"},
    {"--pressure", &AstronomySettings::Pressure, kPressureMin, kPressureMax, "hPa"},
    {"--temperature", &AstronomySettings::Temperature, kTemperatureMin, kTemperatureMax, "degrees C"},
    {"--humidity", &AstronomySettings::Humidity, kHumidityMin, kHumidityMax, "a fraction"},
};

std::string RangeText(double lowest, double highest) {
  return FormatGeneral(lowest, 6) + " to " + FormatGeneral(highest, 6);
}

// The settings file's values that the run uses, checked as the options are: the
// station (unless the command line replaces it) and the chosen radio source's
// coordinates. Empty, or one line naming the key.
std::string CheckSettingsFile(const IniFile& file, const std::string& path, bool stationUsed,
                              TargetKind target) {
  auto bad = [&](const char* key, const std::string& value, const std::string& expected) {
    return "bad " + std::string(key) + " \"" + value + "\" in " + path + ": " + expected;
  };
  struct NumberCheck {
    const char* key;
    double lowest, highest;
    const char* expected;
  };
  const NumberCheck station[] = {
      {"QTH-Lat.", -90, 90, "degrees from -90 to 90, north positive"},
      {"QTH-Lon.", -180, 360, "degrees from -180 to 360, west positive"},
  };
  if (stationUsed) {
    for (const NumberCheck& c : station) {
      const auto text = file.ReadString(kStationSection, c.key);
      if (!text) continue;  // the default station
      // The program reads the first 9 characters of these keys.
      if (!ParseNumberInRange(CutText(*text, 9), c.lowest, c.highest)) return bad(c.key, *text, c.expected);
    }
  }
  const char* raKey = target == TargetKind::Cassiopeia ? "CassiopeiaRec." : "CygnusRec.";
  const char* decKey = target == TargetKind::Cassiopeia ? "CassiopeiaDec." : "CygnusDec.";
  if (target == TargetKind::Cassiopeia || target == TargetKind::Cygnus) {
    if (const auto ra = file.ReadString(kStationSection, raKey)) {
      const double hours = RaTextToHours(CutText(*ra, 10));
      if (!(hours >= 0 && hours < 24))
        return bad(raKey, *ra, "right ascension hh:mm:ss from 00:00:00 to 23:59:59");
    }
    if (const auto dec = file.ReadString(kStationSection, decKey)) {
      const double degrees = DecTextToDegrees(CutText(*dec, 10));
      if (!(degrees >= -90 && degrees <= 90))
        return bad(decKey, *dec, "declination dd:mm.mm from -90 to 90 degrees");
    }
  }
  const AstronomyLoad astronomy = LoadAstronomySettings(file);
  if (!astronomy.Problems.empty()) return "bad value in " + path + ": " + astronomy.Problems.front();
  return {};
}

std::string Pad(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::optional<double> ParseIsoUtc(const std::string& text) {
  // YYYY-MM-DD
  const auto year = Digits(text, 0, 4);
  const auto month = Digits(text, 5, 2);
  const auto day = Digits(text, 8, 2);
  if (!year || !month || !day || text.size() < 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month)) {
    return std::nullopt;
  }
  std::size_t pos = 10;
  int hour = 0, minute = 0;
  double second = 0;
  if (pos < text.size() && (text[pos] == 'T' || text[pos] == 't' || text[pos] == ' ')) {
    const auto h = Digits(text, pos + 1, 2);
    const auto m = Digits(text, pos + 4, 2);
    if (!h || !m || text[pos + 3] != ':' || *h > 23 || *m > 59) return std::nullopt;
    hour = *h;
    minute = *m;
    pos += 6;
    if (pos < text.size() && text[pos] == ':') {
      const auto s = Digits(text, pos + 1, 2);
      if (!s || *s > 59) return std::nullopt;
      second = *s;
      pos += 3;
      if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        // ISO 8601 allows either mark before the fraction of a second.
        std::size_t end = pos + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end == pos + 1) return std::nullopt;
        const auto fraction = ParseStrictNumber("0." + text.substr(pos + 1, end - pos - 1));
        if (!fraction) return std::nullopt;
        second += *fraction;
        pos = end;
      }
    }
  }
  const std::string zone = text.substr(pos);
  if (!(zone.empty() || zone == "Z" || zone == "z" || zone == "+00:00" || zone == "+0000" || zone == "+00")) {
    return std::nullopt;
  }
  return static_cast<double>(DayNumberFromDate(*year, *month, *day)) +
         (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

std::string IsoUtcText(double utc) {
  const DateTimeParts t = DecodeDateTime(utc);
  std::string text = IntegerText(t.Year, 4) + "-" + IntegerText(t.Month, 2) + "-" + IntegerText(t.Day, 2) +
                     "T" + IntegerText(t.Hour, 2) + ":" + IntegerText(t.Minute, 2) + ":" +
                     IntegerText(t.Second, 2);
  if (t.Millisecond != 0) text += "." + IntegerText(t.Millisecond, 3);
  return text + "Z";
}

std::string EphemHelpText() {
  return R"(Usage: zentavor-ephem --target moon|sun|cassiopeia|cygnus [--band MHz]
                      (--lat DEG --lon DEG | --locator LOC | --ini FILE)
                      [--start UTC] [--step SECONDS] [--count ROWS]
                      [--format table|csv|json] [--model classic|precise|jpl]
                      [--jpl-file FILE] [--height M] [--dut1 S]
                      [--refraction [--pressure HPA] [--temperature C]
                                    [--humidity FRACTION]]
                      [--plan [--az-stop DEG] [--az-overlap DEG] [--flip]
                              [--horizon-mask AZ:EL,...]]
                      [--eme [--dx GRID] [--sun-warning DEG]]
       zentavor-ephem --best-days --dx GRID --band MHz (station options)
                      [--start UTC] [--count DAYS] [--min-elevation DEG]
                      [--sun-warning DEG] [--format table|csv|json]
                      [--model classic|precise] (precise model options)

Prints the rows of the tracking data table for a celestial target as seen from
the station, oldest first: one row every --step seconds from --start on. Each
value is computed exactly as the tracking data window computes it; in the
classic model each Moon row after the first takes its Doppler shift from the
change of the Moon's centre distance since the previous row over the step.
Each option may be given once.

Station (one of these is needed):
  --lat DEG       latitude in degrees, NORTH positive (-90 to 90)
  --lon DEG       longitude in degrees, WEST positive, east negative
                  (-180 to 360), as in the settings file: 11.625 degrees east
                  is -11.625
  --locator LOC   six-character QTH locator such as JN56TR (centre of the
                  sub-square)
  --ini FILE      settings file: the station, the Cassiopeia and Cygnus texts
                  and the [Astronomy] section; --lat/--lon or --locator given
                  as well replace its station. Its values are checked as the
                  options are: an unusable one is an error naming its key

Target:
  --target NAME   moon, sun, cassiopeia or cygnus (the star coordinates are
                  those of the settings file, or its defaults 23:23:00 58:49.00
                  and 19:59:00 40:29.00)
  --band MHz      for the Moon: 144, 432, 1296, 2304, 5760, 10368 or 24048

Model:
  --model classic the program's original astronomy (default, unless the
                  settings file's [Astronomy] Model says precise)
  --model precise the ERFA-based model: the Moon to 3 arc seconds RMS (15 at
                  worst) and its echo Doppler at 10 GHz to about 1 Hz RMS (5 at
                  worst), apparent places with precession,
                  nutation and aberration, radio sources taken as J2000
                  positions; the Doppler shift is that of the instant, so the
                  first Moon row has one too
  --model jpl     the precise model with the Moon and the Sun from a JPL
                  binary ephemeris, as WSJT-X computes the Moon: within 0.01"
                  and 0.01 Hz of another reduction of the same file; where the
                  file cannot serve a row (missing, damaged, the instant outside
                  its span) the precise model computes it, and a note on the
                  standard error output says why
  --jpl-file FILE the JPL model's file (default the settings file's [Astronomy]
                  JplFile, else /usr/share/wsjtx/JPLEPH, WSJT-X's DE405 for
                  1999-12-24 to 2040-01-07 from the package wsjtx-data)
  --height M      station height above the WGS84 ellipsoid, metres (-1000 to
                  10000, default 0); precise and JPL models only
  --dut1 S        UT1 - UTC in seconds from IERS Bulletin A (-1 to 1, default
                  0); precise and JPL models only
  --refraction    add the radio refraction of the air (precise and JPL models
                  only; not below -1 degree elevation), from:
  --pressure HPA  station pressure, hPa (0 to 1200; default estimated from
                  the height)
  --temperature C station temperature, degrees C (-90 to 60, default 10)
  --humidity F    relative humidity, 0 to 1 (default 0.5)

Rows:
  --start UTC     first instant in UTC, ISO 8601: 2026-12-15T18:30:00Z,
                  optional fractional seconds; a date alone means 00:00.
                  Default: now. Every row must lie within the model's span,
                  where its series hold: 1900-01-01 to 2100-12-31 UTC for both
                  models
  --step SECONDS  time between rows, above 0 (default 120)
  --count ROWS    number of rows, at least 1 (default 20)

Output:
  --format table  the table window's cell texts (default): Date and Time in
                  UTC (YYYY-MM-DD, HH:MM:SS), Azimut, Elevation, GHA, DEC,
                  Shift, Attenuation, Distance; "******" marks a cell without
                  value for the target, and the classic model's first Moon
                  row's Shift
  --format csv    header UTC,Azimuth,Elevation,Gha,Declination,Distance,
                  Attenuation,Shift,MoonCentreDistance (precise and JPL
                  models: and RangeRate) and one line per row with every value the
                  target's computation writes at full precision; the others
                  are left empty
  --format json   the same as an array of objects with those keys (null for a
                  value not written)
  --plan          add the whole-track plan for the rotator: TravelAz and
                  TravelEl (where the antenna is sent on its travel, degrees;
                  while the target is down, where it waits) and Event
                  (preposition, rise, set, unwind; "+" between several), the
                  plan starting from the middle of the azimuth travel; the
                  mechanics come from --ini's [Mechanics] section and:
  --az-stop DEG   where the azimuth end stop is, in the sky (0 = north)
  --az-overlap DEG  travel beyond one turn, 0 to 180
  --flip          the elevation may pass the zenith (up to 180)
  --horizon-mask AZ:EL,...  the lowest useful elevation, interpolated
EME figures (--target moon):
  --eme           add the figures EME operators compare, after all other
                  columns: Rate (DopplerRate: the echo's Doppler rate, Hz/s),
                  Spread (the echo's libration spread limb to limb, Hz),
                  Sun dist. (SunDistance: degrees between the Sun and the
                  Moon), Sun (SunWarning: "near" below --sun-warning); with
                  --dx also DX Az, DX El, DX Shift (DxShift: the DX station's
                  own echo, kHz), DX Rate (DxDopplerRate, Hz/s), X Shift
                  (CrossShift: our signal as the DX station hears it, which is
                  also the DX station's as we hear it, kHz), DX Spread
                  (DxSpread, Hz) and Pol. off. (PolarisationOffset: our
                  parallactic angle less the DX station's, -90 to 90 degrees)
  --dx GRID       the DX station's grid, four or six characters such as FN20
                  or IO91WM (the centre of the square), seen at the height of
                  the ellipsoid under the standard atmosphere
  --sun-warning DEG  the Sun is "near" closer than this (0 to 180, default 15)
  --best-days     instead of rows, one line for each UTC day from the day of
                  --start on (--count days, default 30): Rank (1 for the best:
                  days without the Sun near first, then the longer common
                  time, then the Sun farther), Common, Ours, DX (hours the
                  Moon stands at or above --min-elevation for both, for us, for
                  the DX station), Sun dist. and Sun, DEC (the Moon's
                  geocentric declination) and Path loss (dB, isotropic, our
                  signal to the DX station, reflectivity 0.065) at the middle
                  of the longest common span, and the Common spans (HH:MM-HH:MM
                  UTC; a span over midnight counts in each day for its part).
                  CSV and JSON keys: Date, Rank, CommonHours, OurHours,
                  DxHours, SunDistance, SunWarning, Declination, PathLoss,
                  CommonSpans
  --min-elevation DEG  the lowest elevation both stations use (-5 to 85,
                  default 0)
  --help          this text
  --version       the program's version

Conventions: azimuth in degrees from north (0) through east (90); elevation
above the horizon, negative below it; GHA is the Greenwich hour angle, degrees
westward. At a pole (--lat 90 or -90), where north is no direction, the
azimuth counts from the station's meridian: the local hour angle plus 180 at
the north pole, 360 minus the local hour angle at the south pole. Distance is
km from the station to the Moon's near surface, Attenuation the extra path
loss in dB against 350012 km, Shift the Doppler shift of the echo in kHz
(positive while the Moon approaches); MoonCentreDistance is km from the
Earth's centre; RangeRate is km/s, the rate of change of the distance from the
station to the centre of the Moon or Sun, positive while it recedes; the
precise Shift is -2 * frequency * RangeRate / c.
Classic model: the Moon's DEC is its topocentric declination plus 0.5 degree and
GHA that of its topocentric direction; the Sun's Distance is the fixed
149600055 km; no refraction. Precise model: GHA and DEC are the apparent
geocentric place (as an almanac lists it); the Sun's Distance is km from the
station to its centre.

Exit status: 0 done, 2 unusable arguments or a row that cannot be computed
(the rows before it are written), 1 output could not be written.
)";
}

EphemParse ParseEphemArgs(const std::vector<std::string>& args, Clock& clock) {
  EphemParse result;
  auto fail = [&](std::string message) {
    result.Error = std::move(message);
    return result;
  };
  // --help answers whatever else stands beside it.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    result.Options = EphemOptions{};
    result.Options->Help = true;
    return result;
  }
  std::optional<std::string> lat, lon, locator, ini, target, band, start, step, count, format, model, jplFile;
  std::optional<std::string> height, dut1, pressure, temperature, humidity;
  std::optional<std::string> azStop, azOverlap, horizonMask;
  bool refraction = false;
  bool plan = false;
  bool flip = false;
  EphemEmeWords eme;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto [name, value] = SplitCommandLineWord(args[i]);
    if (name.rfind("--", 0) != 0) return fail("unexpected argument \"" + name + "\" (see --help)");
    if (name == "--plan" || name == "--flip") {
      bool& flag = name == "--plan" ? plan : flip;
      if (value) return fail("option " + name + " takes no value");
      if (flag) return fail("option " + name + " given twice");
      flag = true;
      continue;
    }
    if (name == "--eme" || name == "--best-days") {
      bool& flag = name == "--eme" ? eme.Eme : eme.BestDays;
      if (value) return fail("option " + name + " takes no value");
      if (flag) return fail("option " + name + " given twice");
      flag = true;
      continue;
    }
    if (name == "--refraction") {
      if (value) return fail("option --refraction takes no value");
      if (refraction) return fail("option --refraction given twice");
      refraction = true;
      continue;
    }
    std::optional<std::string>* slot = nullptr;
    if (name == "--lat")
      slot = &lat;
    else if (name == "--lon")
      slot = &lon;
    else if (name == "--locator")
      slot = &locator;
    else if (name == "--ini")
      slot = &ini;
    else if (name == "--target")
      slot = &target;
    else if (name == "--band")
      slot = &band;
    else if (name == "--start")
      slot = &start;
    else if (name == "--step")
      slot = &step;
    else if (name == "--count")
      slot = &count;
    else if (name == "--format")
      slot = &format;
    else if (name == "--model")
      slot = &model;
    else if (name == "--jpl-file")
      slot = &jplFile;
    else if (name == "--height")
      slot = &height;
    else if (name == "--dut1")
      slot = &dut1;
    else if (name == "--pressure")
      slot = &pressure;
    else if (name == "--temperature")
      slot = &temperature;
    else if (name == "--humidity")
      slot = &humidity;
    else if (name == "--az-stop")
      slot = &azStop;
    else if (name == "--az-overlap")
      slot = &azOverlap;
    else if (name == "--horizon-mask")
      slot = &horizonMask;
    else if (name == "--dx")
      slot = &eme.Dx;
    else if (name == "--sun-warning")
      slot = &eme.SunWarning;
    else if (name == "--min-elevation")
      slot = &eme.MinElevation;
    else
      return fail("unknown option " + name + " (see --help)");
    // A second value would silently replace the first; say so instead.
    if (slot->has_value()) return fail("option " + name + " given twice");
    if (!value) {
      if (i + 1 >= args.size()) return fail("option " + name + " needs a value");
      value = args[++i];
    }
    *slot = *value;
  }

  EphemOptions o;

  StationState& s = o.Station;
  TakeSettingsDefaults(s);
  std::optional<IniFile> file;
  if (ini) {
    // Only a regular file is read: a folder cannot be, and a device such as
    // /dev/zero or a pipe would never end (or never begin).
    std::error_code ec;
    const auto status = std::filesystem::status(*ini, ec);
    if (!std::filesystem::exists(status)) return fail("settings file " + *ini + " not found");
    if (std::filesystem::is_directory(status))
      return fail("settings file " + *ini + " is a folder, not a file");
    if (!std::filesystem::is_regular_file(status)) {
      return fail("settings file " + *ini + " is not a regular file (a device, pipe or socket)");
    }
    file = IniFile::Load(*ini);
    if (!file->ReadProblem().empty()) return fail(file->ReadProblem());
    LoadStationSettings(*file, s);
    o.Astronomy = LoadAstronomySettings(*file).Settings;
    o.Rotator = LoadMechanicsSettings(*file).Settings;
  }
  if (locator && (lat || lon)) return fail("give either --locator or --lat and --lon, not both");
  if (lat.has_value() != lon.has_value()) return fail("--lat and --lon go together");
  if (!ini && !locator && !lat) return fail("no station: give --lat and --lon, --locator or --ini");
  if (lat) {
    const auto la = ParseStrictNumber(*lat);
    if (!la || *la < -90 || *la > 90) return fail("bad --lat \"" + *lat + "\": degrees from -90 to 90");
    const auto lo = ParseStrictNumber(*lon);
    if (!lo || *lo < -180 || *lo > 360) {
      return fail("bad --lon \"" + *lon + "\": degrees from -180 to 360, west positive");
    }
    s.QthLatitude = *la;
    s.QthLongitude = *lo;
  }
  if (locator) {
    std::string upper = *locator;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto position = IsProperLocator(upper) ? LocatorToPosition(upper) : std::nullopt;
    if (!position) return fail("bad --locator \"" + *locator + "\": six characters such as JN56TR");
    s.QthLatitude = position->Latitude;
    s.QthLongitude = position->Longitude;
  }

  if (eme.BestDays && !target) target = "moon";  // the best days are the Moon's
  if (!target) return fail("no target: give --target moon, sun, cassiopeia or cygnus");
  const std::string t = AsciiLower(*target);
  if (t == "moon")
    s.TargetKind = TargetKind::Moon;
  else if (t == "sun")
    s.TargetKind = TargetKind::Sun;
  else if (t == "cassiopeia")
    s.TargetKind = TargetKind::Cassiopeia;
  else if (t == "cygnus")
    s.TargetKind = TargetKind::Cygnus;
  else
    return fail("bad --target \"" + *target + "\": moon, sun, cassiopeia or cygnus");
  if (s.TargetKind == TargetKind::Moon) {
    if (!band) {
      return fail(std::string(eme.BestDays ? "--best-days" : "--target moon") +
                  " needs --band (144, 432, 1296, 2304, 5760, 10368 or 24048)");
    }
    const auto b = ParseStrictNumber(*band);
    const auto known = b ? std::find(kBands.begin(), kBands.end(), *b) : kBands.end();
    if (known == kBands.end())
      return fail("bad --band \"" + *band + "\": 144, 432, 1296, 2304, 5760, 10368 or 24048");
    s.MoonBand = *known;
  } else if (band) {
    return fail("--band is for --target moon only");
  }

  if (file) {
    const std::string problem = CheckSettingsFile(*file, *ini, !lat && !locator, s.TargetKind);
    if (!problem.empty()) return fail(problem);
  }

  AstronomySettings& a = o.Astronomy;
  if (model) {
    const std::string m = AsciiLower(*model);
    if (m == "classic" || m == "design")  // "design": the name of older versions
      a.Model = AstronomyModel::Classic;
    else if (m == "precise")
      a.Model = AstronomyModel::Precise;
    else if (m == "jpl")
      a.Model = AstronomyModel::Jpl;
    else
      return fail("bad --model \"" + *model + "\": classic, precise or jpl");
  }
  if (jplFile) {
    if (a.Model != AstronomyModel::Jpl) return fail("--jpl-file is for --model jpl only");
    if (jplFile->empty()) return fail("bad --jpl-file \"\": the path of a JPL binary ephemeris");
    a.JplFile = *jplFile;
  }
  if (refraction) a.Refraction = true;
  const bool filePressure = file && file->ReadString(kAstronomySection, "Pressure").has_value();
  const std::optional<std::string>* figures[] = {&height, &dut1, &pressure, &temperature, &humidity};
  for (std::size_t k = 0; k < std::size(kFigureOptions); ++k) {
    const FigureOption& f = kFigureOptions[k];
    const std::optional<std::string>& text = *figures[k];
    if (!text) continue;
    if (a.Model == AstronomyModel::Classic)
      return fail(std::string(f.name) + " is for --model precise or jpl only");
    const auto v = ParseNumberInRange(*text, f.lowest, f.highest);
    if (!v)
      return fail("bad " + std::string(f.name) + " \"" + *text + "\": " + f.unit + " from " +
                  RangeText(f.lowest, f.highest));
    a.*f.field = *v;
  }
  if (refraction && a.Model == AstronomyModel::Classic)
    return fail("--refraction is for --model precise or jpl only");
  if ((pressure || temperature || humidity) && !a.Refraction) {
    return fail("--pressure, --temperature and --humidity go with --refraction");
  }
  // The estimate from the height follows a height or temperature given here.
  if (!pressure && !filePressure) a.Pressure = PressureFromHeight(a.Height, a.Temperature);

  if (start) {
    const auto utc = ParseIsoUtc(*start);
    if (!utc) return fail("bad --start \"" + *start + "\": a UTC instant such as 2026-12-15T00:00:00Z");
    o.StartUtc = *utc;
  } else {
    o.StartUtc = clock.LocalNow() + UTCOffset(clock);
  }
  if (step) {
    const auto v = ParseStrictNumber(*step);
    if (!v || !(*v > 0) || !std::isfinite(*v)) return fail("bad --step \"" + *step + "\": seconds above 0");
    o.StepSeconds = *v;
  }
  if (count) {
    const auto v = ParseStrictNumber(*count);
    if (!v || *v < 1 || *v != std::floor(*v) || *v > 1e12) {
      return fail("bad --count \"" + *count + "\": a whole number of rows, at least 1");
    }
    o.Count = static_cast<std::int64_t>(*v);
  }
  eme.stepGiven = step.has_value();
  eme.countGiven = count.has_value();
  eme.planGiven = plan;
  if (const std::string problem = ApplyEphemEmeWords(eme, o); !problem.empty()) return fail(problem);
  // Every row must lie within the model's span, where its series are known to
  // hold. The classic model's Moon series counts from 1900 January 0.5 and its
  // secular terms are polynomials in centuries from then, its Sun a low-precision
  // theory good to about 0.01 degree near 2000: 1900 to 2100. The precise model
  // rests on ERFA's eraEpv00 (the Earth, valid 1900 to 2100) and eraMoon98
  // (checked against ELP/MPP02 over 1950 to 2100): 1900 to 2100 as well. The JPL
  // model is the precise one wherever its file ends.
  const char* modelName = a.Model == AstronomyModel::Classic ? "classic"
                          : a.Model == AstronomyModel::Jpl   ? "JPL"
                                                             : "precise";
  const std::int64_t firstYear = 1900;
  const std::int64_t lastYear = 2100;
  const double last = o.StartUtc + static_cast<double>(o.Count - 1) * o.StepSeconds / 86400.0;
  if (!(o.StartUtc >= static_cast<double>(DayNumberFromDate(firstYear, 1, 1))) ||
      !(last < static_cast<double>(DayNumberFromDate(lastYear + 1, 1, 1)))) {
    return fail(std::string("the rows would leave the ") + modelName + " model's span, " +
                IntegerText(firstYear) + "-01-01 to " + IntegerText(lastYear) + "-12-31 UTC");
  }
  // The rotator's mechanics, for the plan only.
  if (!plan && (azStop || azOverlap || horizonMask || flip)) {
    return fail("--az-stop, --az-overlap, --flip and --horizon-mask go with --plan");
  }
  o.Plan = plan;
  const std::pair<const char*, std::optional<std::string>*> mechanics[] = {
      {"AzStop", &azStop}, {"AzOverlap", &azOverlap}, {"HorizonMask", &horizonMask}};
  for (const auto& [key, text] : mechanics) {
    if (*text && !SetMechanicsValue(o.Rotator, key, **text)) {
      const std::string option = key == std::string("AzStop")      ? "--az-stop"
                                 : key == std::string("AzOverlap") ? "--az-overlap"
                                                                   : "--horizon-mask";
      return fail("bad " + option + " \"" + **text + "\": " + MechanicsValueRange(key));
    }
  }
  if (flip) o.Rotator.Flip = true;
  if (format) {
    const std::string f = AsciiLower(*format);
    if (f == "table")
      o.Format = EphemFormat::Table;
    else if (f == "csv")
      o.Format = EphemFormat::Csv;
    else if (f == "json")
      o.Format = EphemFormat::Json;
    else
      return fail("bad --format \"" + *format + "\": table, csv or json");
  }
  result.Options = o;
  return result;
}

namespace {

const char* EventName(PlanEventKind kind) {
  switch (kind) {
    case PlanEventKind::Preposition: return "preposition";
    case PlanEventKind::Rise: return "rise";
    case PlanEventKind::Set: return "set";
    case PlanEventKind::Unwind: return "unwind";
  }
  return "";
}

// The whole-track plan of the rows' instants for the options' rotator: the rows
// computed once more (as far as they can be) and planned from the middle of the
// azimuth travel at the horizon, so that no side is favoured.
TrackPlan PlanRows(const EphemOptions& options, double startDay, double startSeconds) {
  std::vector<TrackSample> track;
  TrackResult result;
  double previousCentre = 0;
  for (std::int64_t i = 0; i < options.Count; ++i) {
    const double utc = startDay + (startSeconds + static_cast<double>(i) * options.StepSeconds) / 86400.0;
    if (!ComputeTrackTarget(options.Station, options.Astronomy, utc, options.StepSeconds, previousCentre,
                            result) ||
        !std::isfinite(result.Azimuth) || !std::isfinite(result.Elevation)) {
      break;
    }
    previousCentre = result.MoonCentreDistance;
    track.push_back({utc, result.Azimuth, result.Elevation});
  }
  PlannerMechanics mechanics;
  mechanics.AzStop = options.Rotator.AzStop;
  mechanics.AzOverlap = options.Rotator.AzOverlap;
  mechanics.Flip = options.Rotator.Flip;
  const Mechanics rotator = options.Rotator;
  if (!rotator.HorizonMask.empty()) {
    mechanics.MaskElevation = [rotator](double skyAz) { return rotator.MaskElevation(skyAz); };
  }
  const TravelPosition middle{(TravelAzMin(mechanics) + TravelAzMax(mechanics)) / 2.0, 0.0};
  return PlanTrack(track, middle, mechanics);
}

// The events of one row, "+" between several ("rise+unwind").
std::string RowEvents(const TrackPlan& plan, std::int64_t row) {
  std::string text;
  for (const PlanEvent& e : plan.Events) {
    if (e.Sample == row) text += (text.empty() ? "" : "+") + std::string(EventName(e.Kind));
  }
  return text;
}

}  // namespace

std::string JplNotice(const EphemOptions& options) {
  const TargetKind target = options.Station.TargetKind;
  if (options.Astronomy.Model != AstronomyModel::Jpl ||
      (target != TargetKind::Moon && target != TargetKind::Sun))
    return {};
  const double last =
      options.StartUtc + static_cast<double>(options.Count - 1) * options.StepSeconds / 86400.0;
  for (double utc : {options.StartUtc, last}) {
    const ModelInForce m = AstronomyModelInForce(options.Astronomy, utc);
    if (m.Model != AstronomyModel::Jpl) {
      return "note: " + m.Problem + "; the precise model computes the rows the file cannot serve";
    }
  }
  return {};
}

std::string WriteEphemeris(const EphemOptions& options, std::ostream& out) {
  if (options.BestDays) return WriteBestDays(options, out);
  const TargetKind target = options.Station.TargetKind;
  const AstronomyModel model = options.Astronomy.Model;
  const std::size_t fieldCount = FieldCount(model);
  static constexpr std::array<const char*, 9> kColumns = {"Date", "Time",  "Azimut",      "Elevation", "GHA",
                                                          "DEC",  "Shift", "Attenuation", "Distance"};
  static constexpr std::array<std::size_t, 9> kWidths = {10, 12, 10, 10, 10, 10, 10, 11, 10};

  // The start split into whole days and seconds, so that the instants of far rows
  // do not drift by repeated addition.
  const double startDay = std::floor(options.StartUtc);
  const double startSeconds = (options.StartUtc - startDay) * 86400.0;
  const TrackPlan plan = options.Plan ? PlanRows(options, startDay, startSeconds) : TrackPlan{};
  static constexpr std::array<const char*, 3> kPlanColumns = {"TravelAz", "TravelEl", "Event"};
  static constexpr std::array<std::size_t, 3> kPlanWidths = {10, 10, 12};
  // --eme: the figures of each row after all other columns.
  const std::vector<EmeColumnInfo> emeColumns = EphemEmeColumns(options);
  EmeQuery emeQuery;
  emeQuery.Ours = {options.Station.QthLongitude, options.Station.QthLatitude};
  emeQuery.Astronomy = options.Astronomy;
  emeQuery.Band = options.Station.MoonBand;
  emeQuery.Dx = options.Dx;
  emeQuery.SunWarningDegrees = options.SunWarning;
  constexpr std::size_t kEmeWidth = 10;

  std::string line;
  switch (options.Format) {
    case EphemFormat::Table:
      for (std::size_t c = 0; c < kColumns.size(); ++c) {
        line += (c ? " " : "") + Pad(kColumns[c], kWidths[c]);
      }
      if (options.Plan) {
        for (std::size_t c = 0; c < kPlanColumns.size(); ++c)
          line += " " + Pad(kPlanColumns[c], kPlanWidths[c]);
      }
      for (const EmeColumnInfo& c : emeColumns) line += " " + Pad(c.Caption, kEmeWidth);
      out << line << '\n';
      break;
    case EphemFormat::Csv:
      for (std::size_t c = 0; c <= fieldCount; ++c) line += (c ? "," : "") + std::string(kFieldNames[c]);
      if (options.Plan) {
        for (const char* name : kPlanColumns) line += "," + std::string(name);
      }
      for (const EmeColumnInfo& c : emeColumns) line += "," + std::string(c.Key);
      out << line << '\n';
      break;
    case EphemFormat::Json: out << "[\n"; break;
  }

  TrackResult result;
  double previousCentre = 0;
  std::string problem;
  std::int64_t rowsWritten = 0;
  for (std::int64_t i = 0; i < options.Count; ++i) {
    const double utc = startDay + (startSeconds + static_cast<double>(i) * options.StepSeconds) / 86400.0;
    const bool shiftValid = i > 0 || !ShiftNeedsPreviousRow(model);
    const bool computed = ComputeTrackTarget(options.Station, options.Astronomy, utc, options.StepSeconds,
                                             previousCentre, result);
    const RowFields f = FieldsOf(target, model, result, shiftValid);
    const std::optional<EmeFigures> figures =
        emeColumns.empty() ? std::nullopt : ComputeEmeFigures(emeQuery, utc);
    if (!computed || !AllFinite(f) || (!emeColumns.empty() && !figures)) {
      problem = "cannot compute the target for " + IsoUtcText(utc) + " at latitude " +
                FormatGeneral(options.Station.QthLatitude, 10) + ", longitude " +
                FormatGeneral(options.Station.QthLongitude, 10);
      break;
    }
    previousCentre = result.MoonCentreDistance;
    line.clear();
    switch (options.Format) {
      case EphemFormat::Table: {
        const TrackRowCells cells = TrackRowCellTexts(target, result, shiftValid);
        const std::string iso = IsoUtcText(utc);  // YYYY-MM-DDTHH:MM:SS[.mmm]Z
        const std::array<std::string, 9> texts = {iso.substr(0, 10), iso.substr(11, iso.size() - 12),
                                                  cells.Azimut,      cells.Elevation,
                                                  cells.Gha,         cells.Dec,
                                                  cells.Shift,       cells.Attenuation,
                                                  cells.Distance};
        for (std::size_t c = 0; c < texts.size(); ++c) line += (c ? " " : "") + Pad(texts[c], kWidths[c]);
        if (options.Plan && i < static_cast<std::int64_t>(plan.Samples.size())) {
          const TravelPosition& t = plan.Samples[static_cast<std::size_t>(i)].Travel;
          line += " " + Pad(FormatFixed(t.Az, 2), kPlanWidths[0]) + " " +
                  Pad(FormatFixed(t.El, 2), kPlanWidths[1]) + " " + Pad(RowEvents(plan, i), kPlanWidths[2]);
        }
        for (const EmeColumnInfo& c : emeColumns)
          line += " " + Pad(EmeCellText(c.Column, *figures), kEmeWidth);
        break;
      }
      case EphemFormat::Csv: {
        line = IsoUtcText(utc);
        for (std::size_t c = 0; c < fieldCount; ++c) {
          const auto& v = f.Values[c];
          line += "," + (v ? Number(*v) : std::string());
        }
        if (options.Plan && i < static_cast<std::int64_t>(plan.Samples.size())) {
          const TravelPosition& t = plan.Samples[static_cast<std::size_t>(i)].Travel;
          line += "," + Number(t.Az) + "," + Number(t.El) + "," + RowEvents(plan, i);
        }
        for (const EmeColumnInfo& c : emeColumns) {
          const auto v = EmeColumnValue(c.Column, *figures);
          line += "," + (!v                                  ? std::string()
                         : c.Column == EmeColumn::SunWarning ? (*v != 0 ? "1" : "0")
                                                             : Number(*v));
        }
        break;
      }
      case EphemFormat::Json: {
        line = "  {\"UTC\": \"" + IsoUtcText(utc) + "\"";
        for (std::size_t c = 0; c < fieldCount; ++c) {
          const auto& v = f.Values[c];
          line += ", \"" + std::string(kFieldNames[c + 1]) + "\": " + (v ? Number(*v) : std::string("null"));
        }
        if (options.Plan && i < static_cast<std::int64_t>(plan.Samples.size())) {
          const TravelPosition& t = plan.Samples[static_cast<std::size_t>(i)].Travel;
          line += ", \"TravelAz\": " + Number(t.Az) + ", \"TravelEl\": " + Number(t.El) + ", \"Event\": \"" +
                  RowEvents(plan, i) + "\"";
        }
        for (const EmeColumnInfo& c : emeColumns) {
          const auto v = EmeColumnValue(c.Column, *figures);
          line += ", \"" + std::string(c.Key) + "\": " +
                  (!v                                  ? std::string("null")
                   : c.Column == EmeColumn::SunWarning ? (*v != 0 ? "true" : "false")
                                                       : Number(*v));
        }
        line += "}";
        break;
      }
    }
    if (options.Format == EphemFormat::Json) {
      // The separator goes before a row, so that the array stays well-formed when
      // the rows stop early.
      out << (i > 0 ? ",\n" : "") << line;
    } else {
      out << line << '\n';
    }
    ++rowsWritten;
  }
  if (options.Format == EphemFormat::Json) out << (rowsWritten > 0 ? "\n]\n" : "]\n");
  return problem;
}

}  // namespace zabs
