// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/TrackPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace zabs {
namespace {

// Positions this close to an end of the travel count as inside it.
constexpr double kEdge = 1e-9;
// Costs this close count as equal, so that two branches with the same travel along
// the track are told apart by the next rule and not by rounding.
constexpr double kTie = 1e-6;

double Wrap360(double a) {
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360.0;
  return r >= 360.0 ? 0.0 : r;
}

// b − a reduced to (−180, 180].
double ShortestStep(double a, double b) {
  double d = std::fmod(b - a, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

double ElMax(const PlannerMechanics& m) { return m.Flip ? 180.0 : 90.0; }

bool IsUp(const TrackSample& s, const PlannerMechanics& m) {
  if (!std::isfinite(s.Az) || !std::isfinite(s.El) || s.El < 0 || s.El > 90) return false;
  const double mask = m.MaskElevation ? m.MaskElevation(Wrap360(s.Az)) : 0.0;
  return s.El >= mask;  // a NaN mask keeps the sample down
}

struct Candidate {
  TravelPosition Travel;
  bool Flipped = false;
};

// Branches looked at for one direction; more than any real travel has.
constexpr int kMaxBranches = 16;

// The travel azimuths a + k·360 inside [lo, hi], pulled onto the range's ends.
void AddBranches(double skyAz, double el, bool flipped, double lo, double hi, std::vector<Candidate>& out) {
  const double a = Wrap360(skyAz);
  double t = a + 360.0 * std::ceil((lo - kEdge - a) / 360.0);
  for (int n = 0; n < kMaxBranches && t <= hi + kEdge; ++n, t += 360.0)
    out.push_back({{std::clamp(t, lo, hi), el}, flipped});
}

std::vector<Candidate> Candidates(const TrackSample& s, const PlannerMechanics& m) {
  std::vector<Candidate> out;
  const double lo = TravelAzMin(m);
  const double hi = TravelAzMax(m);
  AddBranches(s.Az, s.El, false, lo, hi, out);
  if (m.Flip) AddBranches(s.Az + 180.0, 180.0 - s.El, true, lo, hi, out);
  return out;
}

// A move the long way round, or a flip anywhere but over the top (where the travel
// azimuth stays and the elevation passes 90).
bool BranchChange(double fromAz, bool fromFlipped, double toAz, bool toFlipped) {
  const double limit = fromFlipped == toFlipped ? 180.0 : 90.0;
  return std::fabs(toAz - fromAz) > limit + kEdge;
}

bool BranchChanges(const Candidate& from, const Candidate& to) {
  return BranchChange(from.Travel.Az, from.Flipped, to.Travel.Az, to.Flipped);
}

double Slew(const TravelPosition& a, const TravelPosition& b) {
  const double d = std::max(std::fabs(a.Az - b.Az), std::fabs(a.El - b.El));
  return std::isfinite(d) ? d : 0.0;
}

struct Cost {
  int Unwinds = 0;
  double Harm = 0;
  double Move = 0;
  double Start = 0;
};

bool Less(const Cost& a, const Cost& b) {
  if (a.Unwinds != b.Unwinds) return a.Unwinds < b.Unwinds;
  if (std::fabs(a.Harm - b.Harm) > kTie) return a.Harm < b.Harm;
  if (std::fabs(a.Move - b.Move) > kTie) return a.Move < b.Move;
  return a.Start < b.Start - kTie;
}

std::vector<std::size_t> UpIndices(const std::vector<TrackSample>& track, const PlannerMechanics& m) {
  std::vector<std::size_t> up;
  for (std::size_t i = 0; i < track.size(); ++i)
    if (IsUp(track[i], m)) up.push_back(i);
  return up;
}

// Fills the samples from the chosen up positions: down samples before the first rise
// and between passes wait at the next rise point, those after the last set hold.
TrackPlan Assemble(const std::vector<TrackSample>& track, const std::vector<std::size_t>& up,
                   const std::vector<Candidate>& chosen, TravelPosition present, bool withEvents) {
  TrackPlan plan;
  plan.Samples.resize(track.size());
  for (std::size_t i = 0; i < track.size(); ++i) {
    plan.Samples[i].Utc = track[i].Utc;
    plan.Samples[i].Travel = present;
  }
  if (up.empty()) return plan;
  plan.Acquired = true;
  auto event = [&](PlanEventKind kind, std::size_t i, TravelPosition from, TravelPosition to) {
    if (withEvents) plan.Events.push_back({kind, track[i].Utc, static_cast<int>(i), from, to});
  };
  event(PlanEventKind::Preposition, 0, present, chosen[0].Travel);
  if (up[0] > 0) event(PlanEventKind::Rise, up[0], chosen[0].Travel, chosen[0].Travel);
  for (std::size_t i = 0; i < up[0]; ++i) {
    plan.Samples[i].Travel = chosen[0].Travel;
    plan.Samples[i].Flipped = chosen[0].Flipped;
  }
  for (std::size_t j = 0; j < up.size(); ++j) {
    PlannedSample& s = plan.Samples[up[j]];
    s.Up = true;
    s.Travel = chosen[j].Travel;
    s.Flipped = chosen[j].Flipped;
    const bool last = j + 1 == up.size();
    const std::size_t end = last ? track.size() : up[j + 1];
    if (!last && end == up[j] + 1) {
      if (BranchChanges(chosen[j], chosen[j + 1])) {
        event(PlanEventKind::Unwind, end, chosen[j].Travel, chosen[j + 1].Travel);
        ++plan.Unwinds;
      }
      continue;
    }
    // A set after this sample (or the end of the track).
    if (end > up[j] + 1) event(PlanEventKind::Set, up[j] + 1, s.Travel, s.Travel);
    const Candidate& wait = last ? chosen[j] : chosen[j + 1];
    for (std::size_t i = up[j] + 1; i < end; ++i) {
      plan.Samples[i].Travel = wait.Travel;
      plan.Samples[i].Flipped = wait.Flipped;
    }
    if (last) continue;
    if (BranchChanges(chosen[j], chosen[j + 1])) {
      event(PlanEventKind::Unwind, up[j] + 1, chosen[j].Travel, chosen[j + 1].Travel);
      ++plan.Unwinds;
    } else {
      event(PlanEventKind::Preposition, up[j] + 1, chosen[j].Travel, chosen[j + 1].Travel);
    }
    event(PlanEventKind::Rise, up[j + 1], chosen[j + 1].Travel, chosen[j + 1].Travel);
  }
  return plan;
}

// Each up sample on the branch nearest the previous position in [lo, hi].
TrackPlan NearestBranchPlan(const std::vector<TrackSample>& track, TravelPosition present,
                            const PlannerMechanics& m, double hi) {
  std::vector<std::size_t> up;
  std::vector<Candidate> chosen;
  TravelPosition previous = present;
  for (std::size_t i : UpIndices(track, m)) {
    std::vector<Candidate> c;
    AddBranches(track[i].Az, track[i].El, false, TravelAzMin(m), hi, c);
    if (c.empty()) continue;
    up.push_back(i);
    const Candidate* best = &c.front();
    for (const Candidate& k : c)
      if (std::fabs(k.Travel.Az - previous.Az) < std::fabs(best->Travel.Az - previous.Az)) best = &k;
    chosen.push_back(*best);
    previous = best->Travel;
  }
  TrackPlan plan = Assemble(track, up, chosen, present, false);
  plan.Unwinds = CountPlanFigures(plan, m).Unwinds;
  return plan;
}

}  // namespace

double TravelAzMin(const PlannerMechanics& m) { return std::isfinite(m.AzStop) ? m.AzStop : 0.0; }
double TravelAzMax(const PlannerMechanics& m) {
  const double overlap = std::isfinite(m.AzOverlap) && m.AzOverlap > 0 ? m.AzOverlap : 0.0;
  return TravelAzMin(m) + 360.0 + overlap;
}

TrackPlan PlanTrack(const std::vector<TrackSample>& track, TravelPosition present,
                    const PlannerMechanics& m) {
  const std::vector<std::size_t> up = UpIndices(track, m);
  if (up.empty()) return Assemble(track, up, {}, present, true);

  // Best cost of reaching each candidate of each up sample, and where it came from.
  std::vector<std::vector<Candidate>> cand(up.size());
  std::vector<std::vector<Cost>> cost(up.size());
  std::vector<std::vector<std::size_t>> from(up.size());
  for (std::size_t j = 0; j < up.size(); ++j) {
    cand[j] = Candidates(track[up[j]], m);
    cost[j].resize(cand[j].size());
    from[j].assign(cand[j].size(), 0);
  }
  for (std::size_t c = 0; c < cand[0].size(); ++c) cost[0][c].Start = Slew(present, cand[0][c].Travel);
  for (std::size_t j = 1; j < up.size(); ++j) {
    const bool gap = up[j] != up[j - 1] + 1;
    // An unwind while the target is down costs nothing; one while it is up costs
    // more the higher the target stands.
    const double harm = gap ? 0.0 : 1.0 + track[up[j]].El;
    for (std::size_t c = 0; c < cand[j].size(); ++c) {
      bool any = false;
      for (std::size_t p = 0; p < cand[j - 1].size(); ++p) {
        Cost next = cost[j - 1][p];
        if (BranchChanges(cand[j - 1][p], cand[j][c])) {
          ++next.Unwinds;
          next.Harm += harm;
        }
        next.Move += Slew(cand[j - 1][p].Travel, cand[j][c].Travel);
        if (!any || Less(next, cost[j][c])) {
          cost[j][c] = next;
          from[j][c] = p;
          any = true;
        }
      }
    }
  }
  std::size_t best = 0;
  for (std::size_t c = 1; c < cand.back().size(); ++c)
    if (Less(cost.back()[c], cost.back()[best])) best = c;
  std::vector<Candidate> chosen(up.size());
  for (std::size_t j = up.size(); j-- > 0;) {
    chosen[j] = cand[j][best];
    best = from[j][best];
  }
  return Assemble(track, up, chosen, present, true);
}

TrackPlan ShortestWayPlan(const std::vector<TrackSample>& track, TravelPosition present,
                          const PlannerMechanics& m) {
  return NearestBranchPlan(track, present, m, TravelAzMax(m));
}

TrackPlan NoOverlapPlan(const std::vector<TrackSample>& track, TravelPosition present,
                        const PlannerMechanics& m) {
  return NearestBranchPlan(track, present, m, TravelAzMin(m) + 360.0);
}

PlanFigures CountPlanFigures(const TrackPlan& plan, const PlannerMechanics& m) {
  PlanFigures f;
  if (!plan.Acquired) return f;
  const double lo = TravelAzMin(m);
  const double hi = TravelAzMax(m);
  const PlannedSample* previous = nullptr;
  for (const PlannedSample& s : plan.Samples) {
    if (!(s.Travel.Az >= lo - kEdge && s.Travel.Az <= hi + kEdge && s.Travel.El >= -kEdge &&
          s.Travel.El <= ElMax(m) + kEdge))
      ++f.BeyondRange;
    if (!s.Up) continue;
    if (previous && BranchChange(previous->Travel.Az, previous->Flipped, s.Travel.Az, s.Flipped)) ++f.Unwinds;
    previous = &s;
  }
  return f;
}

int FewestUnwinds(const std::vector<TrackSample>& track, const PlannerMechanics& m) {
  const std::vector<std::size_t> up = UpIndices(track, m);
  if (up.empty()) return 0;
  // The up samples followed by the shortest step, normal; flipped is 180 further.
  std::vector<double> unwrapped(up.size());
  unwrapped[0] = Wrap360(track[up[0]].Az);
  for (std::size_t j = 1; j < up.size(); ++j)
    unwrapped[j] = unwrapped[j - 1] + ShortestStep(track[up[j - 1]].Az, track[up[j]].Az);
  const double lo = TravelAzMin(m);
  const double hi = TravelAzMax(m);
  auto fits = [&](double low, double high) {
    return std::floor((hi + kEdge - high) / 360.0) >= std::ceil((lo - kEdge - low) / 360.0);
  };
  int pieces = 0;
  std::size_t start = 0;
  while (start < up.size()) {
    ++pieces;
    double low = unwrapped[start];
    double high = low;
    std::size_t end = start + 1;
    for (; end < up.size(); ++end) {
      const double l = std::min(low, unwrapped[end]);
      const double h = std::max(high, unwrapped[end]);
      if (!fits(l, h) && !(m.Flip && fits(l + 180.0, h + 180.0))) break;
      low = l;
      high = h;
    }
    start = end;
  }
  return pieces - 1;
}

}  // namespace zabs
