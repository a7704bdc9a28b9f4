// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two frames a direction is told in, and the one place that converts between
// them.
//
// - The sky's frame: azimuth from north through east, elevation above the horizon,
//   as the targets come (the Moon, a fixed place, a network client's "P") and as
//   the station shows where the antenna looks.
// - The antenna's frame: the encoders' readings. A direction of the sky appears in
//   it with the station's offsets added: the reading the encoders give when the
//   antenna looks that way (AZ-Offset, EL-Offset). The pointing rules, the soft
//   limits and the motion guards work in it. A pointing model in force (measured by
//   a calibration run, rotor/PointingError.h) adds its correction, which depends on
//   the direction, before the offsets: the encoders then read where the beam must
//   be held for it to look at the sky's direction. With no model the two frames
//   differ by the offsets alone, exactly.
// - The travel frame (rotor/Mechanics.h), for a rotator with a stop elsewhere than at
//   the encoder's zero, with overlap or with flip: the azimuth along the travel from
//   the stop, unwrapped (the azimuth reading less its offset, on the branch the wrap
//   side says), the elevation the travel elevation (0..180 with flip). The pointing
//   rules and the guards then see the station as TravelView gives it.

#include <cmath>

#include "rotor/Mechanics.h"
#include "rotor/StationState.h"

namespace zabs {

struct AzEl {
  double Az = 0;  // degrees
  double El = 0;  // degrees
  bool operator==(const AzEl&) const = default;
};

// Bounds of the antenna's travel (both included), in one frame or the other.
struct TravelLimits {
  double AzMin = 0;
  double AzMax = 360;
  double ElMin = -90;
  double ElMax = 90;
  bool operator==(const TravelLimits&) const = default;
  bool Contains(const AzEl& d) const {
    return d.Az >= AzMin && d.Az <= AzMax && d.El >= ElMin && d.El <= ElMax;
  }
};

class Frames {
 public:
  explicit Frames(const StationState& station)
      : azOffset_(station.AzOffset), elOffset_(station.ElOffset), model_(station.Pointing) {}

  // A direction of the sky as the encoders read it when the antenna looks there.
  AzEl ToAntenna(const AzEl& sky) const {
    const AzEl aim = Aim(sky);
    return {aim.Az + azOffset_, aim.El + elOffset_};
  }
  // Where the antenna looks, for encoder readings.
  AzEl ToSky(const AzEl& antenna) const { return Beam({antenna.Az - azOffset_, antenna.El - elOffset_}); }

  // The pointing model's part alone, for a direction told without the offsets (the
  // travel frame's): where to hold the antenna for its beam to look at `sky`, and
  // where the beam looks when held at `held`. Azimuths keep their scale (no wrap).
  AzEl Aim(const AzEl& sky) const {
    if (calibration::IsNoModel(model_)) return sky;
    const calibration::Direction c = calibration::CorrectionFor(model_, {sky.Az, sky.El});
    return {sky.Az + c.Az, sky.El + c.El};
  }
  AzEl Beam(const AzEl& held) const {
    if (calibration::IsNoModel(model_)) return held;
    const calibration::Direction c = calibration::BeamOffsetAt(model_, {held.Az, held.El});
    return {held.Az + c.Az, held.El + c.El};
  }
  // The antenna's limits as a client of the sky's frame sees them (by the offsets:
  // a model's correction of a few tenths is left out of the limits).
  TravelLimits ToSky(const TravelLimits& antenna) const {
    return {antenna.AzMin - azOffset_, antenna.AzMax - azOffset_, antenna.ElMin - elOffset_,
            antenna.ElMax - elOffset_};
  }

 private:
  double azOffset_;
  double elOffset_;
  calibration::PointingError model_;
};

// An elevation encoder turns through its zero when the antenna dips a little below
// the horizon (a single-turn encoder reads 359.7 at -0.3 degrees). An elevation
// reading from 270 up to 360 is taken as below the horizon, that many degrees less
// 360, where the offset keeps the antenna's frame near the sky's (within 90 degrees);
// a station whose encoder zero lies elsewhere keeps its readings as they are.
inline double ElevationReading(double reading, double elOffset) {
  return reading >= 270 && reading < 360 && elOffset >= -90 && elOffset <= 90 ? reading - 360 : reading;
}

// The station's target (AzTarget, ElTarget, sky's frame) as the encoders would read it.
inline AzEl TargetInAntennaFrame(const StationState& st) {
  return Frames(st).ToAntenna(AzEl{st.AzTarget, st.ElTarget});
}
// Where the antenna looks now (AzActual, ElActual turned into the sky's frame).
inline AzEl AntennaInSkyFrame(const StationState& st) {
  return Frames(st).ToSky(AzEl{st.AzActual, st.ElActual});
}

// The azimuth reading less its offset as a sky azimuth 0..360: what the wrap side
// (rotor/WrapSide.h) follows.
inline double SkyAzOfReading(const StationState& st) { return NormalizeSkyAz(st.AzActual - st.AzOffset); }

// Where the beam looks when the antenna is held at the travel position `held`, told
// as a travel position beside it: the pointing model's difference moved along the
// travel (over the top the elevation runs the other way). `held` itself with no model.
inline TravelPoint BeamOnTravel(const StationState& st, const Mechanics& mechanics, const TravelPoint& held) {
  if (calibration::IsNoModel(st.Pointing)) return held;
  const TravelPoint sky = mechanics.SkyOf(held.Az, held.El);
  const AzEl beam = Frames(st).Beam({sky.Az, sky.El});
  const double dAz = beam.Az - sky.Az;
  return {held.Az + dAz - 360.0 * std::round(dAz / 360.0),
          held.El + (held.El > 90 ? sky.El - beam.El : beam.El - sky.El)};
}

// The station as the pointing rules and the guards see it on a rotator with
// mechanics: the azimuth's reading the travel azimuth and its target the travel
// target's azimuth, with no azimuth offset left (both are in the travel frame); the
// elevation's target the travel elevation, compared with the reading through the
// elevation offset as ever.
inline StationState TravelView(const StationState& st, double travelAz, const TravelPoint& travelTarget) {
  StationState view = st;
  view.AzOffset = 0;
  view.AzActual = travelAz;
  view.AzTarget = travelTarget.Az;
  view.ElTarget = travelTarget.El;
  return view;
}

// The limits in the travel view's frame: the azimuth's travel range (the soft AZ
// limits belong to the straight scale and give way to it), the soft EL limits,
// whose upper one reaches over the zenith with flip when it is left at 90.
inline TravelLimits TravelViewLimits(const TravelLimits& soft, const Mechanics& mechanics, double elOffset) {
  const AzRange az = mechanics.TravelAzRange();
  double elMax = soft.ElMax;
  if (mechanics.Flip && soft.ElMax == 90) elMax = 180 + elOffset;
  return {az.Lo, az.Hi, soft.ElMin, elMax};
}

}  // namespace zabs
