// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rotator's mechanics: where the azimuth end stop sits, how far the travel
// overlaps past a full turn, whether elevation may pass the zenith ("flip"), the
// horizon mask and the keep-out zones, and the conversions between the sky's frame
// and the travel frame they imply.
//
// - Sky frame: azimuth 0..360 from north, elevation -90..90.
// - Travel frame: the position along the rotator's travel. Azimuth runs on an
//   unwrapped scale from the stop, [AzStop, AzStop + 360 + AzOverlap]; elevation
//   0..90, or 0..180 with flip, where a travel elevation e above 90 looks at sky
//   elevation 180 - e at sky azimuth travelAz + 180.
// - A branch of a sky azimuth is one of the travel azimuths skyAz + k * 360 inside
//   the travel range: one, or two where the travel overlaps (and at the stop itself,
//   whose two ends meet when there is no overlap).
//
// The defaults (stop at north, no overlap, no flip, no mask, no keep-out zone) are
// the straight 0..360 scale with the stop at the encoder's zero.

#include <cstddef>
#include <optional>
#include <vector>

namespace zabs {

// A point of the horizon mask: below El at sky azimuth Az the antenna sees no sky.
struct MaskPoint {
  double Az = 0;  // degrees, sky frame, 0..360
  double El = 0;  // degrees
  bool operator==(const MaskPoint&) const = default;
};

// A part of the sky the antenna must never point into (a building, a neighbour's
// window). The azimuths run clockwise from AzFrom to AzTo, through north when AzFrom
// is the larger (350-10); the bounds belong to the zone.
struct KeepOutZone {
  double AzFrom = 0;
  double AzTo = 0;
  double ElFrom = 0;
  double ElTo = 0;
  bool operator==(const KeepOutZone&) const = default;
};

// A position along the travel (or, from SkyOf, a direction of the sky).
struct TravelPoint {
  double Az = 0;
  double El = 0;
  bool operator==(const TravelPoint&) const = default;
};

struct AzRange {
  double Lo = 0;
  double Hi = 0;
  bool operator==(const AzRange&) const = default;
};

// A sky azimuth in [0, 360).
double NormalizeSkyAz(double az);

struct Mechanics {
  double AzStop = 0;     // sky azimuth of the end stop, 0..360
  double AzOverlap = 0;  // degrees of travel beyond one full turn, 0..180
  bool Flip = false;     // elevation may pass the zenith, up to 180
  std::vector<MaskPoint> HorizonMask;
  std::vector<KeepOutZone> KeepOut;

  bool operator==(const Mechanics&) const = default;

  // The azimuth travel, both ends included: [AzStop, AzStop + 360 + AzOverlap].
  AzRange TravelAzRange() const { return {AzStop, AzStop + 360 + AzOverlap}; }
  // The highest travel elevation: 90, or 180 with flip.
  double ElTravelMax() const { return Flip ? 180 : 90; }

  // The travel azimuths of a sky azimuth inside the travel range, lowest first.
  std::vector<double> AzBranches(double skyAz) const;
  // Every travel position that looks at the sky direction (skyAz, skyEl): each
  // azimuth branch at travel elevation skyEl, and with flip, for skyEl from 0 up,
  // each branch of skyAz + 180 at travel elevation 180 - skyEl; the plain solutions
  // first, each group lowest azimuth first.
  std::vector<TravelPoint> Branches(double skyAz, double skyEl = 0) const;
  // Whether two branches of the sky azimuth exist (the overlap). Without overlap the
  // stop's two ends are one place of the straight scale, so never.
  bool Ambiguous(double skyAz) const;

  // Where a travel position looks: the sky azimuth in [0, 360) and elevation, flip
  // undone.
  TravelPoint SkyOf(double travelAz, double travelEl) const;

  // The horizon mask's elevation at a sky azimuth: linear interpolation between the
  // mask points around the circle (from the last point through north to the first);
  // one point is a level horizon. With no mask it is 0, the horizon the program
  // always used.
  double MaskElevation(double skyAz) const;

  // The first keep-out zone that holds the sky direction, by its index in KeepOut;
  // none when the direction is free.
  std::optional<std::size_t> KeepOutZoneAt(double skyAz, double skyEl) const;
  bool InKeepOut(double skyAz, double skyEl) const { return KeepOutZoneAt(skyAz, skyEl).has_value(); }

  // The azimuth scale told to network clients (rotctld's frame): the travel range
  // shifted by whole turns so that it starts at the stop's sky azimuth taken in
  // -180..180 (a stop from 180 up starts at AzStop - 360). A stop at north with 90
  // degrees of overlap gives 0..450, a stop at south without overlap -180..180, a
  // stop at south with 180 degrees of overlap -180..360: the ranges Hamlib's rotators
  // report. The range stays within -180..540 whenever the stop lies from 180 up or
  // stop + overlap is at most 180.
  AzRange ClientRange() const;
  double ClientAz(double travelAz) const;
  // The travel azimuth of an azimuth a client asked for. A value inside the client
  // range is taken as it is; any other finite value as a sky azimuth in whichever
  // frame the client uses (-180..180, 0..360, 0..360 + overlap), to the branch
  // nearest the value asked. None for a value that is not finite.
  std::optional<double> TravelOfClientAz(double clientAz) const;
};

}  // namespace zabs
