// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The azimuth travel position by continuity. A single-turn encoder reads 10 whether
// the antenna stands at travel azimuth 10 or 370; WrapTracker follows the readings
// tick by tick and keeps the travel azimuth, each new reading taken on the branch
// nearest the previous travel position (so an axis may turn up to 180 degrees
// between two ticks).
//
// At start the tracker knows the side from the record of the last run
// (settings/WrapSideFile.h) when the antenna has not moved since: the reading lies
// within the tolerance of the recorded one. Otherwise a reading with one branch is
// Known, and one in the overlap, where two branches exist, is Unknown until the
// operator confirms the side or the antenna leaves the overlap. Without overlap
// nothing is ever ambiguous: the stop's reading is the start of the straight scale.
//
// The readings are sky azimuths on the scale of Mechanics::AzStop (the caller removes
// the station's offset). A travel position found by continuity may lie a little
// beyond the travel range when the antenna overran its stop; it is kept as it is.

#include <optional>

#include "rotor/Mechanics.h"

namespace zabs {

// What the state file keeps: the travel azimuth and the reading it was found at.
struct WrapRecord {
  double TravelAz = 0;
  double Reading = 0;
  bool operator==(const WrapRecord&) const = default;
};

enum class WrapState { Known, Unknown };

inline constexpr double kWrapToleranceDefault = 2.0;  // degrees
// How far beyond its stop a recorded travel position may lie and still be used.
inline constexpr double kWrapOverrunAllowance = 20.0;  // degrees

class WrapTracker {
 public:
  explicit WrapTracker(Mechanics mechanics, double tolerance = kWrapToleranceDefault);

  // The first reading of a run, with the record of the last run when there is a
  // usable one. A record whose travel azimuth lies outside the travel range (the
  // mechanics changed since) by more than kWrapOverrunAllowance is not used.
  void Start(double reading, const std::optional<WrapRecord>& saved);
  // Each tick's reading.
  void Update(double reading);
  // The operator's word on the side: the branch of the present reading nearest
  // `travelAz` becomes the travel position. False, and nothing changed, when that
  // branch lies outside the travel range by more than the tolerance.
  bool Confirm(double travelAz);

  WrapState State() const { return state_; }
  // The travel azimuth; none while Unknown.
  std::optional<double> TravelAz() const;
  double Reading() const { return reading_; }
  // The travel azimuths the antenna may stand at for the present reading (for the
  // operator's choice while Unknown).
  std::vector<double> Candidates() const { return mechanics_.AzBranches(reading_); }

  // The record to keep when it has to be written: the side changed (the travel
  // position entered or left the overlap, or passed from one branch to the other,
  // or the state became Known), or the antenna moved within the overlap by half the
  // tolerance since the last record, so that a restart compares with a reading close
  // enough. Nothing while Unknown, and nothing while the antenna stands or moves
  // where it has one branch only. Call Recorded() once it is written.
  std::optional<WrapRecord> RecordDue() const;
  void Recorded(const WrapRecord& record) { recorded_ = record; }

 private:
  // Which part of the travel a position lies in: the low end (the lower overlap and
  // the tolerance beyond it, an overrun of the stop included) 0, the one-branch
  // middle 1, the high end 2. A change of it is a change of side.
  int Side(double travelAz) const;
  void SetKnown(double travelAz);

  Mechanics mechanics_;
  double tolerance_;
  WrapState state_ = WrapState::Unknown;
  double travelAz_ = 0;
  double reading_ = 0;
  std::optional<WrapRecord> recorded_;
};

// The difference b - a of two azimuths, taken the short way round: (-180, 180].
double AzDifference(double a, double b);

}  // namespace zabs
