// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/StationdOptions.h"

#include <algorithm>
#include <cmath>

#include "common/AsciiLower.h"
#include "common/NumberText.h"
#include "options/CommandLineWord.h"
#include "station/TargetRules.h"

namespace zabs {

std::string StationdHelpText() {
  return R"(Usage: zentavor-stationd [--ini FILE] [--track moon|sun|cassiopeia|cygnus
                         [--band MHz] | --park] [--no-rotctld]
                         [--state-dir DIR] [--wrap-side AZ]
       zentavor-stationd [--ini FILE] --calibrate sun|moon|casa|cyga
                         [--procedure cross_scan|sun_noise|pointing_model]
                         [--scans N]
       zentavor-stationd [--ini FILE] --lines-off

Runs the station without a window: the parallel port, the poll tick, the
pointing step, parking and the network control server (Hamlib's rotctld
protocol) for satellite trackers and other clients. Every change of target,
tracking, status and connection is logged on standard error. SIGTERM, SIGINT,
SIGHUP or SIGQUIT switch every motor line off and end the program. The
settings file is read, never written.

  --ini FILE      the settings file (default: ZentavorABS.ini in the working
                  folder); its [Interface] section chooses the port, its
                  [Network] section the server's address (127.0.0.1 unless it
                  names another) and port (4533); a FILE that is missing or
                  cannot be read ends the program with status 2
  --track NAME    follow the Moon, the Sun, Cassiopeia or Cygnus, starting as
                  soon as it is above the horizon; --band gives the Moon's band
                  in MHz (144, 432, 1296, 2304, 5760, 10368 or 24048; default
                  1296)
  --park          drive to the park position and hold it
  --no-rotctld    no network server
  --state-dir DIR the folder the antenna's wrap side is kept in between runs
                  (default: $STATE_DIRECTORY, which systemd's StateDirectory=
                  gives, else beside the settings file)
  --wrap-side AZ  the operator's word on the azimuth's side at start, a travel
                  azimuth in degrees (370 for a rotator that stands on the
                  overlap side at north): for a start in the overlap after the
                  antenna was moved while the station was off
  --calibrate SRC measure on the Sun, the Moon, Cas A or Cyg A with the
                  [Calibration] section's power input and dish, within every
                  guard; each result is one line of key=value pairs on standard
                  output (source= az_offset= az_sigma= el_offset= el_sigma=
                  beam=, degrees, the offsets as the encoder errs); the station
                  then ends: status 0 when every run gave a result, 1 otherwise
  --procedure P   cross_scan (the default): a scan in azimuth and one in
                  elevation; sun_noise: a cross scan, then the Y factor between
                  the peak and cold sky, and the G/T from [Calibration]
                  SolarFlux; pointing_model: cross scans as the source crosses
                  the sky, fitted with the classic terms, and a second line
                  "settings: ModelAzZero=..." of the model in force and the
                  fitted one together, for the [Calibration] section
  --scans N       1 to 100: how many cross scan or Sun noise runs (default 1),
                  or a pointing model's scans (default [Calibration] ModelScans)
  --lines-off     only switch every motor line of the port off, read the data
                  register back and end (0 when it reads 0, 1 otherwise): for
                  after a station that was killed
  --help          this text
  --version       the program's version

Exit status: 0 after a signal, 2 for unusable arguments or an unusable
--ini FILE.
)";
}

StationdParse ParseStationdArgs(const std::vector<std::string>& args) {
  StationdParse result;
  auto fail = [&](std::string message) {
    result.Error = std::move(message);
    return result;
  };
  StationdOptions o;
  std::optional<std::string> track, band, ini, stateDir, wrapSide, calibrate, scans, procedure;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto [name, value] = SplitCommandLineWord(args[i]);
    auto take = [&](std::optional<std::string>& slot) -> bool {
      if (slot) return false;
      if (!value) {
        if (i + 1 >= args.size()) return false;
        value = args[++i];
      }
      slot = *value;
      return true;
    };
    if (name == "--help") {
      o.Help = true;
    } else if (name == "--park" && !value) {
      if (o.Park) return fail("option --park given twice");
      o.Park = true;
    } else if (name == "--no-rotctld" && !value) {
      o.Rotctld = false;
    } else if (name == "--lines-off" && !value) {
      o.LinesOff = true;
    } else if (name == "--track" || name == "--band" || name == "--ini" || name == "--state-dir" ||
               name == "--wrap-side" || name == "--calibrate" || name == "--scans" || name == "--procedure") {
      std::optional<std::string>& slot = name == "--track"       ? track
                                         : name == "--band"      ? band
                                         : name == "--ini"       ? ini
                                         : name == "--state-dir" ? stateDir
                                         : name == "--calibrate" ? calibrate
                                         : name == "--scans"     ? scans
                                         : name == "--procedure" ? procedure
                                                                 : wrapSide;
      if (slot) return fail("option " + name + " given twice");
      if (!take(slot)) return fail("option " + name + " needs a value");
    } else {
      return fail("unknown argument \"" + args[i] + "\" (see --help)");
    }
  }
  if (o.Help) {
    result.Options = o;
    return result;
  }
  if (ini) {
    if (ini->empty()) return fail("--ini needs a file name");
    o.SettingsPath = *ini;
    o.SettingsNamed = true;
  }
  if (stateDir) {
    if (stateDir->empty()) return fail("--state-dir needs a folder");
    o.StateDir = *stateDir;
  }
  if (wrapSide) {
    const auto az = ParseNumberInRange(*wrapSide, -360, 720);
    if (!az) return fail("bad --wrap-side \"" + *wrapSide + "\": a travel azimuth in degrees, -360 to 720");
    o.WrapSide = *az;
  }
  if (calibrate) {
    const std::string c = AsciiLower(*calibrate);
    if (c != "sun" && c != "moon" && c != "casa" && c != "cyga") {
      return fail("bad --calibrate \"" + *calibrate + "\": sun, moon, casa or cyga");
    }
    o.Calibrate = c;
  }
  if (scans) {
    const auto n = ParseStrictNumber(*scans);
    if (!n || *n != std::floor(*n) || *n < 1 || *n > 100)
      return fail("bad --scans \"" + *scans + "\": 1 to 100");
    if (!calibrate) return fail("--scans goes with --calibrate");
    o.Scans = static_cast<int>(*n);
  }
  if (procedure) {
    const std::string p = AsciiLower(*procedure);
    if (p != "cross_scan" && p != "sun_noise" && p != "pointing_model") {
      return fail("bad --procedure \"" + *procedure + "\": cross_scan, sun_noise or pointing_model");
    }
    if (!calibrate) return fail("--procedure goes with --calibrate");
    o.Procedure = p;
  }
  if (track) {
    const std::string t = AsciiLower(*track);
    if (t == "moon")
      o.Track = TargetKind::Moon;
    else if (t == "sun")
      o.Track = TargetKind::Sun;
    else if (t == "cassiopeia")
      o.Track = TargetKind::Cassiopeia;
    else if (t == "cygnus")
      o.Track = TargetKind::Cygnus;
    else
      return fail("bad --track \"" + *track + "\": moon, sun, cassiopeia or cygnus");
  }
  if (band) {
    if (o.Track != TargetKind::Moon) return fail("--band goes with --track moon");
    const auto b = ParseStrictNumber(*band);
    const auto known = b ? std::find(kMoonBands.begin(), kMoonBands.end(), *b) : kMoonBands.end();
    if (known == kMoonBands.end()) {
      return fail("bad --band \"" + *band + "\": 144, 432, 1296, 2304, 5760, 10368 or 24048");
    }
    o.Band = *known;
  } else if (o.Track == TargetKind::Moon) {
    o.Band = kMoonButtonBand;
  }
  if (o.Park && o.Track != TargetKind::None) return fail("give either --track or --park, not both");
  if (!o.Calibrate.empty() && (o.Park || o.Track != TargetKind::None)) {
    return fail("--calibrate goes without --track and --park");
  }
  if (o.LinesOff && (o.Park || o.Track != TargetKind::None || !o.Rotctld || o.WrapSide ||
                     !o.StateDir.empty() || !o.Calibrate.empty())) {
    return fail("--lines-off goes with --ini only");
  }
  result.Options = o;
  return result;
}

}  // namespace zabs
