// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/DriveControl.h"

#include <cmath>

namespace zabs {
namespace {

struct ButtonRule {
  bool Indicators::*self;
  bool Indicators::*opposite;
  std::uint16_t bit;
};

ButtonRule RuleFor(Direction d) {
  switch (d) {
    case Direction::AzLeft: return {&Indicators::AzLeft, &Indicators::AzRight, DriveBit::AzLeft};
    case Direction::AzRight: return {&Indicators::AzRight, &Indicators::AzLeft, DriveBit::AzRight};
    case Direction::ElUp: return {&Indicators::ElUp, &Indicators::ElDown, DriveBit::ElUp};
    case Direction::ElDown: return {&Indicators::ElDown, &Indicators::ElUp, DriveBit::ElDown};
  }
  return {&Indicators::AzLeft, &Indicators::AzRight, DriveBit::AzLeft};
}

}  // namespace

void ManualControl::SetBit(std::uint16_t bit, bool on) {
  st_.DriveWord = static_cast<std::uint16_t>(on ? (st_.DriveWord | bit) : (st_.DriveWord & ~bit));
  write_();
}

void ManualControl::ButtonDown(Direction button) {
  if (st_.TrackingActive) return;
  const ButtonRule r = RuleFor(button);
  if (ind_.*r.opposite || ind_.*r.self) return;
  ind_.*r.self = true;
  ind_.*r.opposite = false;
  SetBit(r.bit, true);
}

void ManualControl::ButtonUp(Direction button) {
  if (st_.TrackingActive) return;
  const ButtonRule r = RuleFor(button);
  if (!(ind_.*r.self)) return;
  ind_.*r.self = false;
  SetBit(r.bit, false);
}

void ManualControl::KeyDown(int key, bool shift, bool ctrl) {
  if (key == kKeyL && !ind_.AzRight && !ind_.AzLeft) {
    ind_.AzLeft = true;
    SetBit(DriveBit::AzLeft, true);
  }
  if (key == kKeyR && !ind_.AzLeft && !ind_.AzRight) {
    ind_.AzRight = true;
    SetBit(DriveBit::AzRight, true);
  }
  if (key == kKeyU && !ind_.ElDown && !ind_.ElUp) {
    ind_.ElUp = true;
    SetBit(DriveBit::ElUp, true);
  }
  if (key == kKeyD && !ind_.ElUp && !ind_.ElDown) {
    ind_.ElDown = true;
    SetBit(DriveBit::ElDown, true);
  }
  if (shift && !AzFastKeyHeld && (ind_.AzRight || ind_.AzLeft)) {
    AzFastKeyHeld = true;
    ind_.AzFast = true;
    SetBit(DriveBit::AzFast, true);
  }
  if (ctrl && !ElFastKeyHeld && (ind_.ElUp || ind_.ElDown)) {
    ElFastKeyHeld = true;
    ind_.ElFast = true;
    SetBit(DriveBit::ElFast, true);
  }
}

void ManualControl::KeyUp(int key, bool shift, bool ctrl) {
  if (ind_.AzLeft && key == kKeyL) {
    ind_.AzLeft = false;
    SetBit(DriveBit::AzLeft, false);
  }
  if (ind_.AzRight && key == kKeyR) {
    ind_.AzRight = false;
    SetBit(DriveBit::AzRight, false);
  }
  if (ind_.ElUp && key == kKeyU) {
    ind_.ElUp = false;
    SetBit(DriveBit::ElUp, false);
  }
  if (ind_.ElDown && key == kKeyD) {
    ind_.ElDown = false;
    SetBit(DriveBit::ElDown, false);
  }
  if (!shift && AzFastKeyHeld) {
    AzFastKeyHeld = false;
    ind_.AzFast = false;
    SetBit(DriveBit::AzFast, false);
  }
  if (!ctrl && ElFastKeyHeld) {
    ElFastKeyHeld = false;
    ind_.ElFast = false;
    SetBit(DriveBit::ElFast, false);
  }
}

Indicators IndicatorsFor(std::uint16_t w) {
  Indicators ind;
  ind.AzRight = (w & DriveBit::AzRight) != 0;
  ind.AzLeft = (w & DriveBit::AzLeft) != 0;
  ind.ElDown = (w & DriveBit::ElDown) != 0;
  ind.ElUp = (w & DriveBit::ElUp) != 0;
  ind.AzFast = (w & DriveBit::AzFast) != 0;
  ind.ElFast = (w & DriveBit::ElFast) != 0;
  return ind;
}

namespace {

// Lines of one axis: towards increasing values, towards decreasing values, fast.
struct AxisDrive {
  bool increase;
  bool decrease;
  bool fast;
};

AxisDrive PointAxis(double target, double offset, double precision, double actual) {
  const double t = target + offset;
  const double p = std::fabs(precision);
  return {t - p > actual, t + p<actual, std::fabs(actual - t)> kFastThreshold};
}

}  // namespace

bool PointingStep(StationState& st, Indicators& ind, const DriveWrite& write) {
  if (!(st.ElTarget > kElevationLimit)) {
    st.DriveWord = 0;
    write();
    ind = Indicators{};
    return false;
  }
  const AxisDrive az = PointAxis(st.AzTarget, st.AzOffset, st.AzPrecision, st.AzActual);
  const AxisDrive el = PointAxis(st.ElTarget, st.ElOffset, st.ElPrecision, st.ElActual);
  st.DriveWord = static_cast<std::uint16_t>(
      (az.increase ? DriveBit::AzRight : 0) | (az.decrease ? DriveBit::AzLeft : 0) |
      (el.decrease ? DriveBit::ElDown : 0) | (el.increase ? DriveBit::ElUp : 0) |
      (az.fast ? DriveBit::AzFast : 0) | (el.fast ? DriveBit::ElFast : 0));
  write();
  ind = IndicatorsFor(st.DriveWord);
  return true;
}

void ParkDrive(StationState& st, Indicators& ind, const DriveWrite& write) {
  st.TargetKind = TargetKind::ParkPosition;
  st.AzTarget = st.AzParkPosition;
  st.ElTarget = st.ElParkPosition;
  st.TrackingActive = true;
  std::uint16_t w = 0;
  auto line = [&](bool on, std::uint16_t bit, bool Indicators::*self, bool Indicators::*opposite) {
    if (!on) return;
    w = static_cast<std::uint16_t>(w | bit);
    ind.*self = true;
    ind.*opposite = false;
  };
  line(st.AzActual < st.AzTarget, DriveBit::AzRight, &Indicators::AzRight, &Indicators::AzLeft);
  line(st.AzActual > st.AzTarget, DriveBit::AzLeft, &Indicators::AzLeft, &Indicators::AzRight);
  line(st.ElActual < st.ElTarget, DriveBit::ElUp, &Indicators::ElUp, &Indicators::ElDown);
  line(st.ElActual > st.ElTarget, DriveBit::ElDown, &Indicators::ElDown, &Indicators::ElUp);
  st.DriveWord = w;
  write();
}

void StartTrackingDrive(StationState& st, Indicators& ind, const DriveWrite& write) {
  std::uint16_t w = 0;
  auto axis = [&](double actual, double target, std::uint16_t up, std::uint16_t down, bool Indicators::*upInd,
                  bool Indicators::*downInd) {
    ind.*upInd = actual < target;
    ind.*downInd = actual > target;
    if (actual < target) w = static_cast<std::uint16_t>(w | up);
    if (actual > target) w = static_cast<std::uint16_t>(w | down);
  };
  axis(st.AzActual, st.AzTarget, DriveBit::AzRight, DriveBit::AzLeft, &Indicators::AzRight,
       &Indicators::AzLeft);
  axis(st.ElActual, st.ElTarget, DriveBit::ElUp, DriveBit::ElDown, &Indicators::ElUp, &Indicators::ElDown);
  st.DriveWord = w;
  write();
}

}  // namespace zabs
