// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of WSJT-X's azel.dat, which programs beside it read once a second, and
// its replacement on disk.
//
// Four fixed-width lines, each ending in "\n" (h, m, s: UTC, two digits each):
//   hh:mm:ss,AAAAA,EEEEE,Moon        azimuth and elevation in degrees, 5 wide, 1 decimal
//   hh:mm:ss,AAAAA,EEEEE,Sun
//   hh:mm:ss,AAAAA,EEEEE,Source
//   FFFFF,DDDDDDDD,RRRRRRRR,SSSSSSSS,QQQQQQQQ,Doppler, T
// F: frequency in whole MHz (5 wide); D, S: the Doppler shift of the echo at the DX
// station and of one's own echo, in Hz (8 wide, 1 decimal); R, Q: their change, in
// Hz per minute (8 wide, 2 decimals); last: "T" while transmitting, "R" otherwise.
// A number that does not fit its width, and one that is not finite, fills the width
// with "*", as the format's writer does.

#include <cstdint>
#include <optional>
#include <string>

namespace zabs::wsjtx {

struct AzElValues {
  int utcSecondOfDay = 0;  // taken modulo a day
  double moonAzimuth = 0;  // degrees; azimuths are written within [0, 360)
  double moonElevation = 0;
  double sunAzimuth = 0;
  double sunElevation = 0;
  double sourceAzimuth = 0;  // WSJT-X itself writes 0 and 0 here
  double sourceElevation = 0;
  std::int64_t frequencyMHz = 0;
  double dxDopplerHz = 0;
  double dxDopplerRateHzPerMinute = 0;
  double selfDopplerHz = 0;
  double selfDopplerRateHzPerMinute = 0;
  bool transmitting = false;
};

// The second of the UTC day of a time given as days (the fraction is the time of
// day, as Clock gives it), rounded down: 0 to 86399.
int UtcSecondOfDay(double utcDays);

std::string AzElText(const AzElValues& values);

// Replaces the file at `path` with AzElText(values): the text goes to a temporary
// file in the same folder that is renamed over the old one, so a reader sees the
// old file or the new one, never a part. No value when it was written; otherwise
// the reason in a sentence ("Unable to write to <path> (<why>)"), and the old file
// stays as it was.
std::optional<std::string> WriteAzElFile(const std::string& path, const AzElValues& values);

}  // namespace zabs::wsjtx
