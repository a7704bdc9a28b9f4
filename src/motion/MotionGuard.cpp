// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/MotionGuard.h"

#include <cmath>

#include "common/NumberText.h"

namespace zabs {

namespace {

// The lines of one axis on the data register.
struct AxisBits {
  std::uint16_t increase;
  std::uint16_t decrease;
  std::uint16_t fast;
  std::uint16_t all() const { return static_cast<std::uint16_t>(increase | decrease | fast); }
};
constexpr AxisBits kAz{DriveBit::AzRight, DriveBit::AzLeft, DriveBit::AzFast};
constexpr AxisBits kEl{DriveBit::ElUp, DriveBit::ElDown, DriveBit::ElFast};
constexpr std::uint16_t kDirectionBits =
    DriveBit::AzRight | DriveBit::AzLeft | DriveBit::ElUp | DriveBit::ElDown;

// +1 when only the increasing line is on, -1 when only the decreasing one is, 0 when
// neither or both are (both on leave the axis standing).
int Direction(std::uint16_t word, const AxisBits& bits) {
  const bool up = (word & bits.increase) != 0;
  const bool down = (word & bits.decrease) != 0;
  return up == down ? 0 : (up ? 1 : -1);
}

std::uint16_t Without(std::uint16_t word, std::uint16_t bits) {
  return static_cast<std::uint16_t>(word & ~bits);
}

const char* AxisName(MotionAxis axis) { return axis == MotionAxis::Az ? "AZ" : "EL"; }

}  // namespace

std::string GuardStatusText(GuardAction action, MotionAxis axis, int quietUntilSecond) {
  switch (action) {
    case GuardAction::Stalled: return std::string("Status = ") + AxisName(axis) + " motor stalled!";
    case GuardAction::WrongWay: return std::string("Status = ") + AxisName(axis) + " moves the wrong way!";
    case GuardAction::TargetOutsideLimits: return "Status = Target outside limits!";
    case GuardAction::AtLimit: return std::string("Status = ") + AxisName(axis) + " limit reached!";
    case GuardAction::Quiet: return "Status = Quiet until second " + IntegerText(quietUntilSecond);
    case GuardAction::None:
    case GuardAction::ReversalDelay: break;
  }
  return {};
}

void MotionGuard::Clear() {
  latch_ = GuardAction::None;
  latchReported_ = false;
  az_.watch = Watch{};
  el_.watch = Watch{};
}

void MotionGuard::Latch(GuardAction reason, MotionAxis axis) {
  if (Latched()) return;
  latch_ = reason;
  latchAxis_ = axis;
  latchReported_ = false;
}

void MotionGuard::Observe(AxisState& axis, MotionAxis which, int previousDir, double reading,
                          std::int64_t elapsed) {
  Watch& w = axis.watch;
  if (w.dir == 0) return;
  // Only time with the watched line on counts: a pause for the reversal delay or the
  // quiet schedule neither stalls an axis nor forgives it.
  if (previousDir == w.dir) w.drivenMicros += elapsed;
  const double moved = (reading - w.reference) * w.dir;
  if (moved >= settings_.StallDegrees) {
    w.reference = reading;
    w.drivenMicros = 0;
    return;
  }
  if (!(settings_.StallSeconds > 0)) return;
  if (static_cast<double>(w.drivenMicros) >= settings_.StallSeconds * 1e6) {
    // The reason is judged when the time is up, not before: right after a reversal
    // the antenna may still coast the old way for a moment before its motor wins.
    Latch(moved <= -settings_.StallDegrees ? GuardAction::WrongWay : GuardAction::Stalled, which);
  }
}

GuardResult MotionGuard::Apply(const StationState& st, DriveSource source, std::int64_t now, double utcDays) {
  const std::uint16_t wanted = st.DriveWord;
  const std::int64_t elapsed = called_ && now > lastMicros_ ? now - lastMicros_ : 0;
  called_ = true;
  lastMicros_ = now;

  if (!Latched()) {
    Observe(az_, MotionAxis::Az, Direction(output_, kAz), st.AzActual, elapsed);
    Observe(el_, MotionAxis::El, Direction(output_, kEl), st.ElActual, elapsed);
  }
  if (Latched() && source == DriveSource::Manual && (wanted & ~lastWanted_ & kDirectionBits) != 0) {
    Clear();
  }

  GuardResult r;
  auto note = [&r](GuardAction action, MotionAxis axis) {
    if (r.Action == GuardAction::None || action < r.Action) {
      r.Action = action;
      r.Axis = axis;
    }
  };
  int quietUntil = 0;
  std::uint16_t out = wanted;
  if (Latched()) {
    out = 0;
    note(latch_, latchAxis_);
    r.JustLatched = !latchReported_;
    latchReported_ = true;
  } else {
    if (source != DriveSource::Manual &&
        !TargetWithinLimits(settings_, st.AzTarget, st.ElTarget, st.AzOffset, st.ElOffset)) {
      out = 0;
      note(GuardAction::TargetOutsideLimits, MotionAxis::Az);
    }
    auto limit = [&](const AxisBits& bits, MotionAxis axis, double reading, double lowest, double highest) {
      const bool beyond = ((out & bits.increase) != 0 && !(reading < highest)) ||
                          ((out & bits.decrease) != 0 && !(reading > lowest));
      if (!beyond) return;
      out = Without(out, bits.all());
      note(GuardAction::AtLimit, axis);
    };
    limit(kAz, MotionAxis::Az, st.AzActual, settings_.AzMin, settings_.AzMax);
    limit(kEl, MotionAxis::El, st.ElActual, settings_.ElMin, settings_.ElMax);

    if (source == DriveSource::Tracking && !settings_.MoveSeconds.Always()) {
      const int second = SecondOfMinute(utcDays);
      if (!settings_.MoveSeconds.Allows(second)) {
        if (out != 0) note(GuardAction::Quiet, MotionAxis::Az);
        quietUntil = settings_.MoveSeconds.NextAllowed(second);
        out = 0;
      }
    }

    if (settings_.ReversalMs > 0) {
      const std::int64_t delay = static_cast<std::int64_t>(settings_.ReversalMs) * 1000;
      auto reversal = [&](const AxisBits& bits, const AxisState& axis, MotionAxis which) {
        const int newDir = Direction(out, bits);
        const int oldDir = Direction(output_, bits);
        if (newDir == 0 || newDir == oldDir) return;
        // The opposite line goes off right now, or went off at its recorded time.
        bool wentOff = oldDir == -newDir;
        std::int64_t offAt = now;
        if (!wentOff) {
          wentOff = newDir > 0 ? axis.decreaseWentOff : axis.increaseWentOff;
          offAt = newDir > 0 ? axis.decreaseOffAt : axis.increaseOffAt;
        }
        if (wentOff && now - offAt < delay) {
          out = Without(out, bits.all());
          note(GuardAction::ReversalDelay, which);
        }
      };
      reversal(kAz, az_, MotionAxis::Az);
      reversal(kEl, el_, MotionAxis::El);
    }
  }

  auto record = [&](const AxisBits& bits, AxisState& axis, double reading) {
    if ((output_ & bits.increase) != 0 && (out & bits.increase) == 0) {
      axis.increaseWentOff = true;
      axis.increaseOffAt = now;
    }
    if ((output_ & bits.decrease) != 0 && (out & bits.decrease) == 0) {
      axis.decreaseWentOff = true;
      axis.decreaseOffAt = now;
    }
    const int dir = Direction(out, bits);
    if (dir != 0 && dir != axis.watch.dir) axis.watch = Watch{dir, reading, 0};
  };
  record(kAz, az_, st.AzActual);
  record(kEl, el_, st.ElActual);

  output_ = out;
  // A latch from tracking or parking stops it and every wanted line goes (the
  // caller zeroes DriveWord), so a key pressed right afterwards is a new press.
  lastWanted_ = r.JustLatched && source != DriveSource::Manual ? 0 : wanted;
  r.Word = out;
  r.Status = GuardStatusText(r.Action, r.Axis, quietUntil);
  return r;
}

}  // namespace zabs
