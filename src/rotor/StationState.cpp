// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/StationState.h"

namespace zabs {

const char* EncoderCodeName(EncoderCode code) {
  switch (code) {
    case EncoderCode::Binary: return "Binary";
    case EncoderCode::Gray: return "Gray";
    case EncoderCode::GrayExcess: return "GrayExcess";
    case EncoderCode::Bcd360: return "Bcd360";
  }
  return "";
}

AxisCode EncoderCodeFromName(const std::string& text) {
  for (EncoderCode code :
       {EncoderCode::Binary, EncoderCode::Gray, EncoderCode::GrayExcess, EncoderCode::Bcd360}) {
    if (text == EncoderCodeName(code)) return code;
  }
  return std::nullopt;
}

const char* TargetKindName(zabs::TargetKind kind) {
  switch (kind) {
    case TargetKind::None: return "******";
    case TargetKind::Sun: return "Sun";
    case TargetKind::Cassiopeia: return "Cassiopeia";
    case TargetKind::Cygnus: return "Cygnus";
    case TargetKind::FixedPoint: return "Fixpoint";
    case TargetKind::Moon: return "Moon";
    case TargetKind::WinOrbit: return "WinOrbit";
    case TargetKind::ParkPosition: return "ParkPosition";
    case TargetKind::Network: return "Network";
  }
  return "";
}

}  // namespace zabs
