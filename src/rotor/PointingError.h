// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The classic pointing error terms of an azimuth-elevation mount, and the mapping
// between the encoder direction (what the rotator reads) and the true direction (what
// the antenna really points at). Angles in degrees, azimuth from north through east.
//
// In the small-angle form every term adds to the true direction:
//   true az = encoder az + azZero + collimation / cos el + nonPerpendicularity * tan el
//             - tilt * sin(az - tiltTowardAz) * tan el
//   true el = encoder el + elZero - tilt * cos(az - tiltTowardAz) - sag * cos el
// A mast tilted toward an azimuth lowers the beam when it points that way; a
// positive sag lets the dish droop most at the horizon.
//
// The calibration runs measure the terms (namespace calibration); a model put in
// force is applied where directions change frames (rotor/Frames.h).

#include <array>

namespace zabs::calibration {

struct Direction {
  double Az = 0;  // degrees, [0, 360) where the functions below return one
  double El = 0;  // degrees
};

struct PointingError {
  double AzZero = 0;               // azimuth encoder's zero, degrees of azimuth
  double ElZero = 0;               // elevation encoder's zero
  double Collimation = 0;          // beam not square to the elevation axis, sky degrees
  double NonPerpendicularity = 0;  // elevation axis not square to the azimuth axis
  double Tilt = 0;                 // the azimuth axis' tilt from the vertical
  double TiltTowardAz = 0;         // the azimuth the mast leans toward
  double Sag = 0;                  // droop at the horizon, falls off as cos el
  bool operator==(const PointingError&) const = default;
};

// Every term 0: no model.
inline bool IsNoModel(const PointingError& error) { return error == PointingError{}; }

// Where the antenna truly points when the encoders read `encoder`.
Direction EncoderToTrue(const PointingError& error, Direction encoder);

// The encoder direction at which the antenna truly points at `sky` (the inverse of
// EncoderToTrue, by iteration; the correction the program applies to a target).
Direction TrueToEncoder(const PointingError& error, Direction sky);

// The angle between two directions, degrees (0 to 180), exact on the sphere.
double AngularSeparation(Direction a, Direction b);

// Azimuth in [0, 360).
double NormaliseAzimuth(double az);

// The terms as the linear model fits them: the tilt as its north and east parts.
enum class PointingTerm { AzZero, ElZero, Collimation, NonPerpendicularity, TiltNorth, TiltEast, Sag };
inline constexpr int kPointingTermCount = 7;

// Each term's partial derivative of the true-minus-encoder difference at `encoder`:
// row 0 for the azimuth difference in sky terms (times cos el), row 1 for elevation.
std::array<std::array<double, kPointingTermCount>, 2> TermDerivatives(Direction encoder);

// The terms as a vector in PointingTerm order, and back.
std::array<double, kPointingTermCount> TermVector(const PointingError& error);
PointingError FromTermVector(const std::array<double, kPointingTermCount>& terms);

// The term's name as the fit's report shows it ("azimuth zero", ...).
const char* TermName(PointingTerm term);

// What the program adds to a target's direction to command the encoders with
// `model`: TrueToEncoder(model, target) - target, azimuth in degrees of azimuth
// (-180 to 180).
Direction CorrectionFor(const PointingError& model, Direction target);

// What the beam's true direction differs from the encoders' at `encoder`:
// EncoderToTrue(model, encoder) - encoder, azimuth -180 to 180.
Direction BeamOffsetAt(const PointingError& model, Direction encoder);

// A model fitted while `inForce` was applied measures what `inForce` left over; the
// two together, term by term (the tilt by its north and east parts), to first order.
PointingError CombineModels(const PointingError& inForce, const PointingError& leftOver);

}  // namespace zabs::calibration
