// SPDX-License-Identifier: GPL-3.0-or-later
#include "sky/SkyViewModel.h"

#include <cmath>
#include <limits>
#include <vector>

#include "astro/AstroMath.h"
#include "astro/EmeFigures.h"
#include "astro/JplEphemeris.h"
#include "common/NumberText.h"
#include "rotor/DriveControl.h"
#include "astro/LocatorPosition.h"
#include "rotor/Frames.h"

namespace zabs {

const char* SkyModelText(AstronomyModel inForce) {
  switch (inForce) {
    case AstronomyModel::Precise: return "precise model";
    case AstronomyModel::Jpl: return "JPL model";
    case AstronomyModel::Classic: break;
  }
  return "classic model";
}

namespace {

constexpr double kStepsPerDay = 144.0;  // the ten-minute sampling grid
constexpr int kTicksEvery = 6;          // grid steps per hour tick

// True for an instant of the ten-minute grid (k / 144 exactly): only those are kept.
bool OnGrid(double utc) {
  const double k = std::round(utc * kStepsPerDay);
  return k / kStepsPerDay == utc;
}

// One body seen from one station, with its grid samples kept.
class CachedBody {
 public:
  CachedBody(SkyBody body, const StationState& station, const AstronomySettings& astronomy)
      : ephemeris_(body, station, astronomy) {}

  // Grid instants are kept until forgotten; any other instant only until the next
  // minute (the minute's own instant and the spans' ends are asked for several times).
  std::optional<SkyDirection> At(double utc) {
    auto& kept = OnGrid(utc) ? grid_ : minute_;
    if (const auto it = kept.find(utc); it != kept.end()) return it->second;
    ++computations_;
    return kept.emplace(utc, ephemeris_.Direction(utc)).first->second;
  }
  std::optional<double> ElevationAt(double utc) {
    const auto d = At(utc);
    return d ? std::optional<double>(d->Elevation) : std::nullopt;
  }
  void ForgetBefore(double utc) { grid_.erase(grid_.begin(), grid_.lower_bound(utc)); }
  void NewMinute() { minute_.clear(); }
  std::int64_t Computations() const { return computations_; }

 private:
  BodyEphemeris ephemeris_;
  std::map<double, std::optional<SkyDirection>> grid_;
  std::map<double, std::optional<SkyDirection>> minute_;
  std::int64_t computations_ = 0;
};

bool SameAstronomy(const AstronomySettings& a, const AstronomySettings& b) {
  return a.Model == b.Model && a.Height == b.Height && a.Dut1 == b.Dut1 && a.Refraction == b.Refraction &&
         a.Pressure == b.Pressure && a.Temperature == b.Temperature && a.Humidity == b.Humidity &&
         a.JplFile == b.JplFile;
}

// What the kept samples depend on.
struct SampleKey {
  double Latitude, Longitude;
  std::string CassiopeiaRa, CassiopeiaDec, CygnusRa, CygnusDec;
  AstronomySettings Astronomy;
  std::string DxLocator;
  bool operator==(const SampleKey& o) const {
    return Latitude == o.Latitude && Longitude == o.Longitude && CassiopeiaRa == o.CassiopeiaRa &&
           CassiopeiaDec == o.CassiopeiaDec && CygnusRa == o.CygnusRa && CygnusDec == o.CygnusDec &&
           SameAstronomy(Astronomy, o.Astronomy) && DxLocator == o.DxLocator;
  }
};

SampleKey KeyOf(const SkyViewInput& in) {
  const StationState& s = in.Station;
  return {s.QthLatitude, s.QthLongitude, s.CassiopeiaRa, s.CassiopeiaDec,
          s.CygnusRa,    s.CygnusDec,    in.Astronomy,   in.Eme.DxLocator};
}

// Where a path between two directions meets the horizon: the azimuth interpolated
// the short way round, in proportion to the elevations.
SkyDirection HorizonPoint(const SkyDirection& a, const SkyDirection& b) {
  const double t = a.Elevation / (a.Elevation - b.Elevation);
  double turn = b.Azimuth - a.Azimuth;
  if (turn > 180.0) turn -= 360.0;
  if (turn < -180.0) turn += 360.0;
  return {Mod360(a.Azimuth + t * turn), 0.0};
}

std::string DegreesText(double degrees) { return FormatFixed(degrees, 1) + "\u00B0"; }

// kHz with 3 decimals and a sign: "+1.234 kHz", "-0.500 kHz", "0.000 kHz".
std::string SignedKilohertz(double hz) {
  std::string text = FormatFixed(hz / 1000.0, 3);
  if (text == "-0.000") text = "0.000";
  if (text != "0.000" && text.front() != '-') text = "+" + text;
  return text + " kHz";
}

// A signed value with its decimals: "+0.123", "-1.5", "0.000" (never "-0.000").
std::string Signed(double value, int decimals) {
  std::string text = FormatFixed(value, decimals);
  if (text.find_first_not_of("-0.") == std::string::npos) return text.front() == '-' ? text.substr(1) : text;
  return text.front() == '-' ? text : "+" + text;
}

// The rows of the figures EME operators compare (EmeFigures.h), after the Moon's
// own: the Doppler rates and libration spreads on the band (with a band), the
// spatial polarisation offset (with a DX station), the Sun's distance with its
// warning and the Moon's declination.
void AddEmeRows(std::vector<FigureRow>& rows, const EmeFigures& f, const EmeQuery& q, bool withBand,
                const std::string& dxName) {
  if (withBand) {
    rows.push_back({"Doppler rate", Signed(f.Ours.DopplerRateHzS, 3) + " Hz/s"});
    if (f.Dx) rows.push_back({dxName + " Doppler rate", Signed(f.Dx->DopplerRateHzS, 3) + " Hz/s"});
    rows.push_back({"Libration spread", FormatFixed(f.Ours.LibrationSpreadHz, 1) + " Hz"});
    if (f.Dx) rows.push_back({dxName + " libration spread", FormatFixed(f.Dx->LibrationSpreadHz, 1) + " Hz"});
  }
  if (f.PolarisationOffset) {
    rows.push_back({"Polarisation offset", Signed(*f.PolarisationOffset, 1) + "\u00B0"});
  }
  FigureRow sun{"Sun distance", DegreesText(f.SunDistance)};
  if (f.SunWarning) {
    sun.Value += " (under " + DegreesText(q.SunWarningDegrees) + ")";
    sun.Warning = true;
  }
  rows.push_back(sun);
  rows.push_back({"Declination", DegreesText(f.Declination)});
}

}  // namespace

struct SkyViewModel::Sky {
  std::optional<SampleKey> key;
  std::vector<CachedBody> ours;  // in the order of kSkyBodies
  std::optional<CachedBody> dxMoon;
  std::optional<LocatorPosition> dxPosition;
  double minElevation = std::numeric_limits<double>::quiet_NaN();
  CrossingMemo oursHorizon, oursMin, dxHorizon, dxMin;
  std::int64_t spent = 0;  // computations of caches thrown away
  bool computed = false;   // the minute's share of the state is there
  double minute = 0;
  std::uint16_t band = 0;
};

SkyViewModel::SkyViewModel() : sky_(std::make_unique<Sky>()) {}
SkyViewModel::~SkyViewModel() = default;

std::int64_t SkyViewModel::Computations() const {
  std::int64_t n = sky_->spent;
  for (const CachedBody& b : sky_->ours) n += b.Computations();
  if (sky_->dxMoon) n += sky_->dxMoon->Computations();
  return n;
}

SkyViewInput SkyInputAt(std::string_view locator) {
  SkyViewInput in;
  StationState& s = in.Station;
  const std::optional<LocatorPosition> p = LocatorToPosition(locator);
  if (p) {
    s.QthLatitude = p->Latitude;
    s.QthLongitude = p->Longitude;
  }
  s.CassiopeiaRa = "23:23:00";
  s.CassiopeiaDec = "58:49.00";
  s.CygnusRa = "19:59:00";
  s.CygnusDec = "40:29.00";
  s.AzParkPosition = 180;
  s.ElParkPosition = 45;
  s.MoonBand = 1296;
  return in;
}

double WholeMinute(double utc) { return std::floor(utc * 1440.0) / 1440.0; }

std::string UtcDateTimeText(double utc) {
  const DateTimeParts t = DecodeDateTime(std::floor(utc * 1440.0 + 0.5) / 1440.0);
  return IntegerText(t.Year, 4) + "-" + IntegerText(t.Month, 2) + "-" + IntegerText(t.Day, 2) + " " +
         IntegerText(t.Hour, 2) + ":" + IntegerText(t.Minute, 2) + " UTC";
}

namespace {

SkyBodyView BodyView(SkyBody body, CachedBody& cache, double minute) {
  SkyBodyView view;
  view.Body = body;
  view.Name = SkyBodyName(body);
  const std::vector<double> instants = ScanInstants(minute, minute + kPathDays);
  std::optional<SkyDirection> previous;
  for (double t : instants) {
    const auto d = cache.At(t);
    if (t == minute) {
      view.Computed = d.has_value();
      if (d) view.Now = *d;
    }
    if (!d) {
      previous.reset();
      continue;
    }
    const bool up = d->Elevation >= 0;
    if (previous && (previous->Elevation >= 0) != up) {
      const SkyDirection h = HorizonPoint(*previous, *d);
      if (up)
        view.Path.push_back({h});
      else
        view.Path.back().push_back(h);
    } else if (up && (!previous || view.Path.empty())) {
      view.Path.push_back({});
    }
    if (up) view.Path.back().push_back(*d);
    if (up && t > minute && OnGrid(t)) {
      const auto k = static_cast<std::int64_t>(std::round(t * kStepsPerDay));
      if (k % kTicksEvery == 0) {
        view.Ticks.push_back({*d, IntegerText((k / kTicksEvery) % 24, 2)});
      }
    }
    previous = d;
  }
  return view;
}

}  // namespace

const SkyViewState& SkyViewModel::Update(const SkyViewInput& in, double utc) {
  Sky& sky = *sky_;
  const StationState& st = in.Station;

  // --- what moves with every poll tick ---
  AzEl antenna = AntennaInSkyFrame(st);
  if (in.Travel) {
    // Over the top the antenna looks the other way round.
    const TravelPoint sky =
        in.Travel->Mech.SkyOf(in.Travel->TravelAz.value_or(in.Travel->Reading), st.ElActual - st.ElOffset);
    antenna = Frames(st).Beam({sky.Az, sky.El});
  }
  state_.Travel = in.Travel;
  state_.Antenna =
      in.AntennaKnown ? SkyMarker{true, NormaliseDirection(antenna.Az, antenna.El)} : SkyMarker{};
  state_.Target =
      in.TargetShown ? SkyMarker{true, NormaliseDirection(st.AzTarget, st.ElTarget)} : SkyMarker{};
  state_.TargetName =
      in.TargetShown && st.TargetKind != TargetKind::None ? TargetKindName(st.TargetKind) : "";
  state_.Tracking = in.TargetShown && st.TrackingActive && in.AntennaKnown;
  state_.Park = {true, NormaliseDirection(st.AzParkPosition, st.ElParkPosition)};
  state_.ElevationStop = kElevationLimit;
  if (in.Limits) {
    const AntennaLimits& l = *in.Limits;
    const TravelLimits sky = Frames(st).ToSky(TravelLimits{l.AzMin, l.AzMax, l.ElMin, l.ElMax});
    state_.Limits = SkyLimits{sky.AzMin, sky.AzMax, sky.ElMin, sky.ElMax};
  } else {
    state_.Limits.reset();
  }

  // --- what belongs to the minute ---
  const double minute = WholeMinute(utc);
  const SampleKey key = KeyOf(in);
  bool fresh = !sky.key || !(*sky.key == key);
  if (fresh) {
    sky.spent = Computations();
    sky.ours.clear();
    for (SkyBody body : kSkyBodies) sky.ours.emplace_back(body, st, in.Astronomy);
    sky.dxPosition = DxPosition(in.Eme);
    sky.dxMoon.reset();
    if (sky.dxPosition) {
      sky.dxMoon.emplace(SkyBody::Moon, DxStationState(st, *sky.dxPosition), DxAstronomy(in.Astronomy));
    }
    for (CrossingMemo* m : {&sky.oursHorizon, &sky.oursMin, &sky.dxHorizon, &sky.dxMin}) m->Clear();
    sky.key = key;
  }
  if (!(in.Eme.MinElevation == sky.minElevation)) {
    sky.oursMin.Clear();
    sky.dxMin.Clear();
    sky.minElevation = in.Eme.MinElevation;
    fresh = true;
  }
  if (st.MoonBand != sky.band) {
    sky.band = st.MoonBand;
    fresh = true;
  }
  if (!fresh && sky.computed && sky.minute == minute) return state_;
  sky.computed = true;
  sky.minute = minute;
  for (CachedBody& b : sky.ours) b.NewMinute();
  if (sky.dxMoon) sky.dxMoon->NewMinute();

  state_.Utc = minute;
  state_.TimeText = UtcDateTimeText(minute);
  state_.ModelText = SkyModelText(AstronomyModelInForce(in.Astronomy, minute).Model);

  state_.Bodies.clear();
  for (std::size_t i = 0; i < kSkyBodies.size(); ++i) {
    state_.Bodies.push_back(BodyView(kSkyBodies[i], sky.ours[i], minute));
  }

  // The Moon's day.
  MoonDayView& day = state_.MoonDay;
  day = MoonDayView{};
  day.From = minute - kMoonDayBehindDays;
  day.Now = minute;
  day.To = minute + kMoonDayAheadDays;
  day.MinElevation = in.Eme.MinElevation;
  CachedBody& moon = sky.ours[0];
  const ElevationAt ourMoon = [&moon](double t) { return moon.ElevationAt(t); };
  auto curve = [&](CachedBody& body, const ElevationDay& ahead) {
    std::vector<ElevationSample> samples;
    for (double t : ScanInstants(day.From, minute)) {
      if (t >= minute) break;
      if (const auto e = body.ElevationAt(t)) samples.push_back({t, *e});
    }
    samples.insert(samples.end(), ahead.Samples.begin(), ahead.Samples.end());
    return samples;
  };
  const ElevationDay oursHorizon = ScanElevation(ourMoon, minute, day.To, 0.0, &sky.oursHorizon);
  const ElevationDay oursMin = ScanElevation(ourMoon, minute, day.To, day.MinElevation, &sky.oursMin);
  day.Ours = curve(moon, oursHorizon);
  day.Lines.push_back(MoonEventsText("Moon", oursHorizon, kMoonDayHours));
  if (sky.dxMoon) {
    CachedBody& dx = *sky.dxMoon;
    const ElevationAt dxMoon = [&dx](double t) { return dx.ElevationAt(t); };
    const ElevationDay dxHorizon = ScanElevation(dxMoon, minute, day.To, 0.0, &sky.dxHorizon);
    const ElevationDay dxMin = ScanElevation(dxMoon, minute, day.To, day.MinElevation, &sky.dxMin);
    day.Dx = curve(dx, dxHorizon);
    day.DxName = "DX " + in.Eme.DxLocator;
    day.Common = IntersectWindows(oursMin.Above, dxMin.Above);
    day.Lines.push_back(MoonEventsText(day.DxName + " Moon", dxHorizon, kMoonDayHours));
    day.Lines.push_back(CommonMoonText(day.Common, kMoonDayHours) + " (both above " +
                        DegreesText(day.MinElevation) + ")");
  } else {
    day.Lines.push_back("No DX station (Config > DX Locator)");
  }
  const double keepFrom = day.From - kScanStepDays;
  for (CachedBody& b : sky.ours) b.ForgetBefore(keepFrom);
  if (sky.dxMoon) sky.dxMoon->ForgetBefore(keepFrom);
  for (CrossingMemo* m : {&sky.oursHorizon, &sky.oursMin, &sky.dxHorizon, &sky.dxMin})
    m->ForgetBefore(minute);

  // The figures of the Moon now.
  state_.FiguresTitle = "Moon now";
  state_.Figures.clear();
  const std::uint16_t band = st.MoonBand != 0 ? st.MoonBand : kDirectionBand;
  const auto echo = MoonEchoAt(st, in.Astronomy, band, minute);
  if (!echo) {
    state_.Figures.push_back({"Moon", "not computed"});
    return state_;
  }
  state_.Figures.push_back({"Azimuth", DegreesText(echo->Azimuth)});
  state_.Figures.push_back({"Elevation", DegreesText(echo->Elevation)});
  state_.Figures.push_back({"Distance", FormatFixed(echo->Distance, 0) + " km"});
  state_.Figures.push_back({"Echo delay", FormatFixed(EchoDelayMs(echo->Distance), 0) + " ms"});
  state_.Figures.push_back({"Extra path loss", FormatFixed(echo->Attenuation, 2) + " dB"});
  if (st.MoonBand != 0) {
    state_.Figures.push_back(
        {"Echo Doppler " + IntegerText(st.MoonBand) + " MHz", SignedKilohertz(echo->SelfDopplerHz)});
  } else {
    state_.Figures.push_back({"Echo Doppler", "no band (Track > Moon)"});
  }
  if (sky.dxPosition) {
    const auto dx = MoonEchoAt(DxStationState(st, *sky.dxPosition), DxAstronomy(in.Astronomy), band, minute);
    if (dx) {
      state_.Figures.push_back({day.DxName + " Moon el.", DegreesText(dx->Elevation)});
      if (st.MoonBand != 0) {
        state_.Figures.push_back({day.DxName + " hears", SignedKilohertz(TwoStationDopplerHz(
                                                             band, echo->RangeRate, dx->RangeRate))});
      }
    }
  }
  EmeQuery query = EmeQueryOf(st, in.Astronomy, in.Eme);
  query.Band = band;
  if (const auto figures = ComputeEmeFigures(query, minute)) {
    AddEmeRows(state_.Figures, *figures, query, st.MoonBand != 0, day.DxName);
  }
  return state_;
}

}  // namespace zabs
