// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/WrapSide.h"

#include <cmath>
#include <utility>

namespace zabs {

double AzDifference(double a, double b) {
  double d = std::fmod(b - a, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

WrapTracker::WrapTracker(Mechanics mechanics, double tolerance)
    : mechanics_(std::move(mechanics)), tolerance_(tolerance) {}

std::optional<double> WrapTracker::TravelAz() const {
  if (state_ == WrapState::Unknown) return std::nullopt;
  return travelAz_;
}

int WrapTracker::Side(double travelAz) const {
  const AzRange range = mechanics_.TravelAzRange();
  if (travelAz < range.Lo + mechanics_.AzOverlap + tolerance_) return 0;
  if (travelAz > range.Hi - mechanics_.AzOverlap - tolerance_) return 2;
  return 1;
}

void WrapTracker::SetKnown(double travelAz) {
  state_ = WrapState::Known;
  travelAz_ = travelAz;
}

void WrapTracker::Start(double reading, const std::optional<WrapRecord>& saved) {
  reading_ = reading;
  state_ = WrapState::Unknown;
  recorded_.reset();
  const AzRange range = mechanics_.TravelAzRange();
  if (saved && saved->TravelAz >= range.Lo - kWrapOverrunAllowance &&
      saved->TravelAz <= range.Hi + kWrapOverrunAllowance) {
    const double moved = AzDifference(saved->Reading, reading);
    if (std::abs(moved) <= tolerance_) {
      SetKnown(saved->TravelAz + moved);
      recorded_ = saved;
      return;
    }
  }
  const std::vector<double> branches = mechanics_.AzBranches(reading);
  if (branches.empty()) return;  // not a number
  if (!mechanics_.Ambiguous(reading)) SetKnown(branches.front());
}

void WrapTracker::Update(double reading) {
  if (!std::isfinite(reading)) return;
  if (state_ == WrapState::Known) {
    // The branch of the new reading nearest the previous position, taken from the
    // reading itself so that no rounding adds up over a long run.
    const double moved = travelAz_ + AzDifference(reading_, reading);
    travelAz_ = reading + 360 * std::round((moved - reading) / 360);
    reading_ = reading;
    return;
  }
  reading_ = reading;
  const std::vector<double> branches = mechanics_.AzBranches(reading);
  if (!branches.empty() && !mechanics_.Ambiguous(reading)) SetKnown(branches.front());
}

bool WrapTracker::Confirm(double travelAz) {
  if (!std::isfinite(travelAz) || !std::isfinite(reading_)) return false;
  const double branch = travelAz + AzDifference(travelAz, reading_);
  const AzRange range = mechanics_.TravelAzRange();
  if (branch < range.Lo - tolerance_ || branch > range.Hi + tolerance_) return false;
  SetKnown(branch);
  return true;
}

std::optional<WrapRecord> WrapTracker::RecordDue() const {
  if (state_ == WrapState::Unknown) return std::nullopt;
  const WrapRecord now{travelAz_, reading_};
  if (!recorded_) return now;
  const int side = Side(travelAz_);
  if (side != Side(recorded_->TravelAz)) return now;
  if (side != 1 && std::abs(travelAz_ - recorded_->TravelAz) >= tolerance_ / 2) return now;
  return std::nullopt;
}

}  // namespace zabs
