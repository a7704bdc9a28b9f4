// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/Mechanics.h"

#include <algorithm>
#include <cmath>

namespace zabs {

namespace {

// Rounding slack of the range checks: a branch computed as 359.99999999999994 for a
// range ending at 360 still counts.
constexpr double kSlack = 1e-9;

}  // namespace

// fmod keeps the sign of its argument, hence the added turn: -30 becomes 330, and 725 becomes 5.
double NormalizeSkyAz(double az) {
  double a = std::fmod(az, 360.0);
  if (a < 0) a += 360.0;
  if (a >= 360.0) a = 0;  // fmod of a tiny negative value plus 360
  return a;
}

// Steps by whole turns from the first match at or after the stop. With AzStop 180 and AzOverlap 90
// the travel is 180..630, so sky azimuth 200 gives 200 and 560, and 300 gives only 300.
std::vector<double> Mechanics::AzBranches(double skyAz) const {
  std::vector<double> branches;
  if (!std::isfinite(skyAz)) return branches;
  const AzRange range = TravelAzRange();
  double offset = NormalizeSkyAz(skyAz - AzStop);
  // Without this, a difference rounded to just under a full turn would yield only the far end and
  // lose the branch at the stop.
  if (offset > 360 - kSlack) offset = 0;  // the stop itself
  for (double t = AzStop + offset; t <= range.Hi + kSlack; t += 360) branches.push_back(t);
  return branches;
}

std::vector<TravelPoint> Mechanics::Branches(double skyAz, double skyEl) const {
  std::vector<TravelPoint> points;
  for (double az : AzBranches(skyAz)) points.push_back({az, skyEl});
  // Below the horizon 180 - skyEl would exceed the 180 degrees of flip travel. With the stop at 0
  // and no overlap, sky (30, 60) gives (30, 60) and (210, 120).
  if (Flip && skyEl >= 0 && skyEl <= 90) {
    for (double az : AzBranches(skyAz + 180)) points.push_back({az, 180 - skyEl});
  }
  return points;
}

// The overlap is tested first because AzBranches returns both ends for the stop's azimuth even
// without overlap.
bool Mechanics::Ambiguous(double skyAz) const { return AzOverlap > 0 && AzBranches(skyAz).size() > 1; }

TravelPoint Mechanics::SkyOf(double travelAz, double travelEl) const {
  if (travelEl > 90) return {NormalizeSkyAz(travelAz + 180), 180 - travelEl};
  return {NormalizeSkyAz(travelAz), travelEl};
}

double Mechanics::MaskElevation(double skyAz) const {
  if (HorizonMask.empty()) return 0;
  std::vector<MaskPoint> points = HorizonMask;
  for (MaskPoint& p : points) p.Az = NormalizeSkyAz(p.Az);
  // Sorting a copy lets HorizonMask be in any order. The sort is stable, so of several points at
  // one azimuth the first listed ends the segment before it and the last listed starts the one
  // after.
  std::stable_sort(points.begin(), points.end(),
                   [](const MaskPoint& a, const MaskPoint& b) { return a.Az < b.Az; });
  const double az = NormalizeSkyAz(skyAz);
  // The segment from `from` to `to` (to.Az may be beyond 360 for the one through north).
  auto along = [](const MaskPoint& from, double toAz, double toEl, double a) {
    const double span = toAz - from.Az;
    return from.El + (toEl - from.El) * (a - from.Az) / span;
  };
  // At a mask point's azimuth its elevation counts, the highest of several points there.
  std::optional<double> atPoint;
  for (const MaskPoint& p : points) {
    if (p.Az == az) atPoint = std::max(atPoint.value_or(p.El), p.El);
  }
  if (atPoint) return *atPoint;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    if (az > points[i].Az && az < points[i + 1].Az)
      return along(points[i], points[i + 1].Az, points[i + 1].El, az);
  }
  // Through north: from the last point to the first one a turn later.
  const MaskPoint& last = points.back();
  const MaskPoint& first = points.front();
  // Azimuths before the first point are moved up a turn to lie on the segment. With points (350,
  // 10) and (20, 4), azimuth 5 becomes 365, halfway along the 30 degree span, giving 7.
  const double a = az >= last.Az ? az : az + 360;
  return along(last, first.Az + 360, first.El, a);
}

std::optional<std::size_t> Mechanics::KeepOutZoneAt(double skyAz, double skyEl) const {
  const double az = NormalizeSkyAz(skyAz);
  for (std::size_t i = 0; i < KeepOut.size(); ++i) {
    const KeepOutZone& z = KeepOut[i];
    const double from = NormalizeSkyAz(z.AzFrom);
    // An end of 360 must not become 0, or a zone 0-360 would shrink to the single azimuth 0.
    const double to = z.AzTo >= 360 ? 360 : NormalizeSkyAz(z.AzTo);
    // When `from` is the larger, the zone passes through north: 350-10 holds 355 and 5 but not 20.
    const bool inAz = from <= to ? az >= from && az <= to : az >= from || az <= to;
    if (inAz && skyEl >= z.ElFrom && skyEl <= z.ElTo) return i;
  }
  return std::nullopt;
}

// With AzStop 270 and AzOverlap 90 this gives -90..360.
AzRange Mechanics::ClientRange() const {
  const double stop = NormalizeSkyAz(AzStop);
  const double lo = stop >= 180 ? stop - 360 : stop;
  return {lo, lo + 360 + AzOverlap};
}

double Mechanics::ClientAz(double travelAz) const { return travelAz + (ClientRange().Lo - AzStop); }

std::optional<double> Mechanics::TravelOfClientAz(double clientAz) const {
  if (!std::isfinite(clientAz)) return std::nullopt;
  const AzRange client = ClientRange();
  const double shift = client.Lo - AzStop;
  if (clientAz >= client.Lo - kSlack && clientAz <= client.Hi + kSlack) {
    // The clamp removes what the slack let past either end of the travel.
    return std::clamp(clientAz - shift, AzStop, TravelAzRange().Hi);
  }
  std::optional<double> best;
  for (double travel : AzBranches(clientAz)) {
    // Distances are compared on the client's scale, and a tie keeps the lower branch. With the
    // stop at 0 and 90 degrees of overlap, a request for 800 has branches 80 and 440 and goes to
    // 440.
    if (!best || std::abs(travel + shift - clientAz) < std::abs(*best + shift - clientAz)) best = travel;
  }
  return best;
}

}  // namespace zabs
