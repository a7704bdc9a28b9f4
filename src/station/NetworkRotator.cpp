// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/NetworkRotator.h"

namespace zabs {

RotctlLimits NetworkRotator::Limits() const {
  const TravelLimits sky = core_.NetworkLimits();
  return {sky.AzMin, sky.AzMax, sky.ElMin, sky.ElMax};
}

}  // namespace zabs
