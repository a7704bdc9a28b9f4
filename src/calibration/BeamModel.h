// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The antenna's main beam as a circular Gaussian, and what it sees of a source that
// is a uniform disc (the Sun, the Moon; a radio star such as Cas A or Cyg A is a disc
// of diameter 0). Angles in degrees.

namespace zabs::calibration {

// Half-power beam width of a dish, degrees: 70 wavelengths per diameter. A 3 m dish
// at 10368 MHz has 0.67 degrees. 0 for a diameter or frequency that is not positive.
double HalfPowerBeamWidth(double dishDiameterMetres, double frequencyMHz);

// The beam (half-power width `beamWidth`) looking `offset` degrees from the centre of
// a uniform disc of `discDiameter` degrees: the beam's gain averaged over the disc,
// 1 for a point source on the beam axis. For a disc it is below 1 even on axis
// (the disc fills more than the beam's peak). Computed as the radial integral of the
// beam over the disc with the modified Bessel function I0, by Gauss-Legendre panels
// scaled to the disc-to-beam ratio; within 1e-6 of the exact value for discs up to
// 64 beam widths in radius (coarser beyond, the panels being capped). A beam width
// that is not positive, or a NaN, gives NaN.
double DiscResponse(double offset, double beamWidth, double discDiameter);

// DiscResponse scaled to 1 at offset 0: the shape of a scan through the disc's centre.
double NormalisedDiscResponse(double offset, double beamWidth, double discDiameter);

// e^-x I0(x) for x >= 0 (the exponentially scaled modified Bessel function of order 0),
// relative error below 5e-7.
double ScaledBesselI0(double x);

}  // namespace zabs::calibration
