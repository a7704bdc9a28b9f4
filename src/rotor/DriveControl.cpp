// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/DriveControl.h"

namespace zabs {
namespace {

// Ties a direction to its own indicator, the opposing indicator and its drive line. The members
// are pointers to members, so the mouse handlers serve all four directions with one body of code.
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
  // Reached only by a value outside the four enumerators, which is then treated as AzLeft.
  return {&Indicators::AzLeft, &Indicators::AzRight, DriveBit::AzLeft};
}

void SetBit(DriveWant& want, std::uint16_t bit, bool on) {
  // The operands are promoted to int, so ~bit also has its upper bits set; the cast brings the
  // result back to the 16-bit word. Lines other than `bit` keep their state.
  want.Word = static_cast<std::uint16_t>(on ? (want.Word | bit) : (want.Word & ~bit));
}

}  // namespace

bool ManualControl::ButtonDown(DriveWant& want, Direction button, bool tracking) {
  if (tracking) return false;
  const ButtonRule r = RuleFor(button);
  Indicators& ind = want.Bold;
  // A direction is refused while its opposite is bold, so a press cannot put both lines of an axis
  // on. One that is already bold returns false too, which keeps true for a new press.
  if (ind.*r.opposite || ind.*r.self) return false;
  ind.*r.self = true;
  ind.*r.opposite = false;
  SetBit(want, r.bit, true);
  return true;
}

void ManualControl::ButtonUp(DriveWant& want, Direction button, bool tracking) {
  if (tracking) return;
  const ButtonRule r = RuleFor(button);
  // A release counts only if this direction is bold. Letting go of a button whose press was
  // refused therefore leaves the word, and the opposite line, untouched.
  if (!(want.Bold.*r.self)) return;
  want.Bold.*r.self = false;
  SetBit(want, r.bit, false);
}

bool ManualControl::KeyDown(DriveWant& want, int key, bool shift, bool ctrl) {
  Indicators& ind = want.Bold;
  bool pressed = false;
  // Same rule as ButtonDown, tried for each of the four keys in turn; at most one matches. A
  // repeated key-down of a held key finds its indicator already bold and does not count as a new
  // press.
  auto direction = [&](int k, bool Indicators::*self, bool Indicators::*opposite, std::uint16_t bit) {
    if (key != k || ind.*opposite || ind.*self) return;
    ind.*self = true;
    SetBit(want, bit, true);
    pressed = true;
  };
  direction(kKeyL, &Indicators::AzLeft, &Indicators::AzRight, DriveBit::AzLeft);
  direction(kKeyR, &Indicators::AzRight, &Indicators::AzLeft, DriveBit::AzRight);
  direction(kKeyU, &Indicators::ElUp, &Indicators::ElDown, DriveBit::ElUp);
  direction(kKeyD, &Indicators::ElDown, &Indicators::ElUp, DriveBit::ElDown);
  // Tested after the directions, so one event can switch on both: R with Shift held sets AzRight
  // and then AzFast. Without a bold azimuth direction Shift does nothing. The fast lines do not
  // affect the return value.
  if (shift && !AzFastKeyHeld && (ind.AzRight || ind.AzLeft)) {
    // Remembers that the fast line came from the key, so KeyUp takes back only what KeyDown set.
    AzFastKeyHeld = true;
    ind.AzFast = true;
    SetBit(want, DriveBit::AzFast, true);
  }
  if (ctrl && !ElFastKeyHeld && (ind.ElUp || ind.ElDown)) {
    ElFastKeyHeld = true;
    ind.ElFast = true;
    SetBit(want, DriveBit::ElFast, true);
  }
  return pressed;
}

void ManualControl::KeyUp(DriveWant& want, int key, bool shift, bool ctrl) {
  Indicators& ind = want.Bold;
  auto direction = [&](int k, bool Indicators::*self, std::uint16_t bit) {
    if (!(ind.*self) || key != k) return;
    ind.*self = false;
    SetBit(want, bit, false);
  };
  direction(kKeyL, &Indicators::AzLeft, DriveBit::AzLeft);
  direction(kKeyR, &Indicators::AzRight, DriveBit::AzRight);
  direction(kKeyU, &Indicators::ElUp, DriveBit::ElUp);
  direction(kKeyD, &Indicators::ElDown, DriveBit::ElDown);
  // Looks at the modifier state and not at `key`, so the first key-up event that reports Shift as
  // released ends fast azimuth, whichever key it belongs to.
  if (!shift && AzFastKeyHeld) {
    AzFastKeyHeld = false;
    ind.AzFast = false;
    SetBit(want, DriveBit::AzFast, false);
  }
  if (!ctrl && ElFastKeyHeld) {
    ElFastKeyHeld = false;
    ind.ElFast = false;
    SetBit(want, DriveBit::ElFast, false);
  }
}

// Each indicator follows its own bit alone: a word with both lines of an axis set gives both
// captions bold, and other bits are ignored.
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

// The word starts at 0, so lines wanted earlier are dropped, while the captions start from `bold`.
// With a reading of 170 and a park position of 180, AzRight comes on and AzLeft turns regular. An
// axis exactly at its park position matches neither comparison and keeps its captions as passed
// in.
DriveWant ParkWant(const StationState& st, const Indicators& bold) {
  DriveWant want{0, bold};
  auto line = [&](bool on, std::uint16_t bit, bool Indicators::*self, bool Indicators::*opposite) {
    if (!on) return;
    want.Word = static_cast<std::uint16_t>(want.Word | bit);
    want.Bold.*self = true;
    want.Bold.*opposite = false;
  };
  const double az = st.AzParkPosition;
  const double el = st.ElParkPosition;
  line(st.AzActual < az, DriveBit::AzRight, &Indicators::AzRight, &Indicators::AzLeft);
  line(st.AzActual > az, DriveBit::AzLeft, &Indicators::AzLeft, &Indicators::AzRight);
  line(st.ElActual < el, DriveBit::ElUp, &Indicators::ElUp, &Indicators::ElDown);
  line(st.ElActual > el, DriveBit::ElDown, &Indicators::ElDown, &Indicators::ElUp);
  return want;
}

DriveWant StartTrackingWant(const StationState& st, const Indicators& bold) {
  DriveWant want{0, bold};
  // Here `up` is the line toward larger readings. Both indicators are assigned outright, unlike in
  // ParkWant, so an axis on target loses any bold left from before. With a reading of 200 and a
  // target of 180 only the `down` line, AzLeft, comes on.
  auto axis = [&](double actual, double target, std::uint16_t up, std::uint16_t down, bool Indicators::*upInd,
                  bool Indicators::*downInd) {
    want.Bold.*upInd = actual < target;
    want.Bold.*downInd = actual > target;
    if (actual < target) want.Word = static_cast<std::uint16_t>(want.Word | up);
    if (actual > target) want.Word = static_cast<std::uint16_t>(want.Word | down);
  };
  axis(st.AzActual, st.AzTarget, DriveBit::AzRight, DriveBit::AzLeft, &Indicators::AzRight,
       &Indicators::AzLeft);
  axis(st.ElActual, st.ElTarget, DriveBit::ElUp, DriveBit::ElDown, &Indicators::ElUp, &Indicators::ElDown);
  return want;
}

}  // namespace zabs
