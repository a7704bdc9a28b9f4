// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The DX station the Moon's day is planned with, and the lowest elevation at which
// both stations count the Moon as usable. Plain values, so that the sky view takes
// them without linking the settings library; settings/EmeSection.h reads and writes
// them as the [EME] section.

#include <optional>
#include <string>

#include "astro/LocatorPosition.h"

namespace zabs {

inline constexpr double kDefaultMinElevation = 5.0;
inline constexpr double kMinElevationLowest = -5.0, kMinElevationHighest = 85.0;

struct EmeSettings {
  std::string DxLocator;  // upper case, six or four characters; empty: no DX station
  double MinElevation = kDefaultMinElevation;
  bool operator==(const EmeSettings&) const = default;
};

// The DX station's position of the settings, nothing without a DX station.
inline std::optional<LocatorPosition> DxPosition(const EmeSettings& settings) {
  if (settings.DxLocator.empty()) return std::nullopt;
  return GridCentre(settings.DxLocator);
}

}  // namespace zabs
