// SPDX-License-Identifier: GPL-3.0-or-later
#include "sky/MoonDay.h"

#include <algorithm>
#include <cmath>

#include "common/NumberText.h"

namespace zabs {

namespace {

// The golden-section search's step ratio, (√5 − 1) / 2.
constexpr double kGoldenRatio = 0.6180339887498949;

}  // namespace

void CrossingMemo::ForgetBefore(double utc) {
  for (auto it = found_.begin(); it != found_.end();) {
    it = std::get<1>(it->first) < utc ? found_.erase(it) : std::next(it);
  }
  for (auto it = highest_.begin(); it != highest_.end();) {
    it = it->first.second < utc ? highest_.erase(it) : std::next(it);
  }
}

// The refinements of one scan: one elevation function, one threshold.
class ElevationScanner {
 public:
  ElevationScanner(const ElevationAt& elevation, double threshold, CrossingMemo* memo)
      : f_(elevation), threshold_(threshold), memo_(memo) {}

  bool Above(double elevation) const { return elevation >= threshold_; }

  // The passage between two samples on opposite sides of the threshold.
  std::vector<ElevationCrossing> Between(const ElevationSample& a, const ElevationSample& b) {
    return Memoised(a.Utc, b.Utc, 0, [&] {
      const bool aAbove = Above(a.Elevation);
      double lo = a.Utc, hi = b.Utc;
      while (hi - lo > kCrossingResolutionDays) {
        const double mid = 0.5 * (lo + hi);
        const auto e = f_(mid);
        if (!e) break;  // the model cannot go finer here: the bracket's middle stands
        (Above(*e) == aAbove ? lo : hi) = mid;
      }
      return std::vector<ElevationCrossing>{{0.5 * (lo + hi), !aAbove}};
    });
  }

  // A sampled extreme point q between p and r on the same side as both, within the
  // graze margin: the true extreme point may lie across the threshold.
  std::vector<ElevationCrossing> Graze(const ElevationSample& p, const ElevationSample& r) {
    return Memoised(p.Utc, r.Utc, 1, [&] {
      const bool outsideAbove = Above(p.Elevation);
      // Below the threshold look for the highest point, above it for the lowest.
      const double sign = outsideAbove ? -1.0 : 1.0;
      std::optional<ElevationSample> across;
      Extreme(p.Utc, r.Utc, sign, [&](const ElevationSample& s) {
        if (Above(s.Elevation) != outsideAbove) across = s;
        return across.has_value();
      });
      std::vector<ElevationCrossing> found;
      if (!across) return found;
      for (const auto& c : Between(p, *across)) found.push_back(c);
      for (const auto& c : Between(*across, r)) found.push_back(c);
      return found;
    });
  }

  // Golden-section search for the extreme point of sign·elevation on [a, b], to the
  // refinement's resolution; `stop` sees every evaluated sample and ends the search
  // when it returns true. Returns the best sample seen, nothing when none could be
  // computed.
  template <typename Stop>
  std::optional<ElevationSample> Extreme(double a, double b, double sign, Stop stop) {
    std::optional<ElevationSample> best;
    auto eval = [&](double t) -> std::optional<double> {
      const auto e = f_(t);
      if (!e) return std::nullopt;
      if (!best || sign * *e > sign * best->Elevation) best = ElevationSample{t, *e};
      return e;
    };
    double x1 = b - kGoldenRatio * (b - a);
    double x2 = a + kGoldenRatio * (b - a);
    auto e1 = eval(x1);
    if (!e1 || stop(*best)) return best;
    auto e2 = eval(x2);
    if (!e2 || stop(*best)) return best;
    while (b - a > kCrossingResolutionDays) {
      if (sign * *e1 >= sign * *e2) {
        b = x2;
        x2 = x1;
        e2 = e1;
        x1 = b - kGoldenRatio * (b - a);
        e1 = eval(x1);
        if (!e1) break;
      } else {
        a = x1;
        x1 = x2;
        e1 = e2;
        x2 = a + kGoldenRatio * (b - a);
        e2 = eval(x2);
        if (!e2) break;
      }
      if (stop(*best)) break;
    }
    return best;
  }

 private:
  template <typename Find>
  std::vector<ElevationCrossing> Memoised(double a, double b, int kind, Find find) {
    if (!memo_) return find();
    const auto key = std::make_tuple(a, b, kind);
    if (const auto it = memo_->found_.find(key); it != memo_->found_.end()) return it->second;
    auto found = find();
    memo_->found_.emplace(key, found);
    return found;
  }

  const ElevationAt& f_;
  double threshold_;
  CrossingMemo* memo_;
};

std::vector<double> ScanInstants(double start, double end) {
  std::vector<double> instants{start};
  if (!(end > start)) return instants;
  // Whole multiples of the step: k / 144 for the ten-minute step, so that a scan a
  // minute later meets exactly the same instants again.
  const double perDay = std::round(1.0 / kScanStepDays);
  for (double k = std::floor(start * perDay) + 1; k / perDay < end; ++k) {
    const double t = k / perDay;
    if (t > start) instants.push_back(t);
  }
  instants.push_back(end);
  return instants;
}

ElevationDay ScanElevation(const ElevationAt& elevation, double start, double end, double threshold,
                           CrossingMemo* memo) {
  ElevationDay day;
  day.Start = start;
  day.End = end;
  day.Threshold = threshold;
  // Samples, and for each one whether the one before it is missing.
  std::vector<bool> afterGap;
  bool gap = false;
  for (double t : ScanInstants(start, end)) {
    const auto e = elevation(t);
    if (!e || !std::isfinite(*e)) {
      gap = true;
      continue;
    }
    day.Samples.push_back({t, *e});
    afterGap.push_back(gap);
    gap = false;
  }
  const auto& s = day.Samples;
  if (s.empty()) return day;

  ElevationScanner scan(elevation, threshold, memo);
  const std::size_t n = s.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (afterGap[i + 1]) continue;
    if (scan.Above(s[i].Elevation) != scan.Above(s[i + 1].Elevation)) {
      for (const auto& c : scan.Between(s[i], s[i + 1])) day.Crossings.push_back(c);
      continue;
    }
    // A graze shows as a sampled extreme point q = s[i + 1] between s[i] and s[i + 2],
    // all three on one side, q within the margin.
    if (i + 2 >= n || afterGap[i + 2]) continue;
    const ElevationSample &p = s[i], &q = s[i + 1], &r = s[i + 2];
    const bool side = scan.Above(q.Elevation);
    if (scan.Above(p.Elevation) != side || scan.Above(r.Elevation) != side) continue;
    const bool highest = q.Elevation > p.Elevation && q.Elevation >= r.Elevation;
    const bool lowest = q.Elevation < p.Elevation && q.Elevation <= r.Elevation;
    const bool toward = side ? lowest : highest;
    if (!toward || std::fabs(q.Elevation - threshold) > kGrazeMargin) continue;
    for (const auto& c : scan.Graze(p, r)) day.Crossings.push_back(c);
  }
  std::sort(day.Crossings.begin(), day.Crossings.end(),
            [](const ElevationCrossing& a, const ElevationCrossing& b) { return a.Utc < b.Utc; });
  day.Above = WindowsFromCrossings(scan.Above(s.front().Elevation), day.Crossings, start, end);

  const auto top = std::max_element(
      s.begin(), s.end(),
      [](const ElevationSample& a, const ElevationSample& b) { return a.Elevation < b.Elevation; });
  day.Highest = *top;
  const std::size_t i = static_cast<std::size_t>(top - s.begin());
  if (i > 0 && i + 1 < n && !afterGap[i] && !afterGap[i + 1]) {
    const auto bracket = std::make_pair(s[i - 1].Utc, s[i + 1].Utc);
    const auto known = memo ? memo->highest_.find(bracket) : decltype(memo->highest_)::iterator{};
    std::optional<ElevationSample> best;
    if (memo && known != memo->highest_.end()) {
      best = known->second;
    } else {
      best = scan.Extreme(bracket.first, bracket.second, 1.0, [](const ElevationSample&) { return false; });
      if (memo) memo->highest_.emplace(bracket, best);
    }
    if (best && best->Elevation > top->Elevation) day.Highest = *best;
  }
  return day;
}

std::vector<TimeWindow> WindowsFromCrossings(bool aboveAtStart,
                                             const std::vector<ElevationCrossing>& crossings, double start,
                                             double end) {
  std::vector<TimeWindow> windows;
  bool above = aboveAtStart;
  double opened = start;
  bool openStart = aboveAtStart;
  for (const ElevationCrossing& c : crossings) {
    if (c.Rising && !above) {
      above = true;
      opened = c.Utc;
      openStart = false;
    } else if (!c.Rising && above) {
      above = false;
      if (c.Utc > opened) windows.push_back({opened, c.Utc, openStart, false});
    }
  }
  if (above && end > opened) windows.push_back({opened, end, openStart, true});
  return windows;
}

std::vector<TimeWindow> IntersectWindows(const std::vector<TimeWindow>& a, const std::vector<TimeWindow>& b) {
  std::vector<TimeWindow> both;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const double start = std::max(a[i].Start, b[j].Start);
    const double end = std::min(a[i].End, b[j].End);
    if (end > start) {
      both.push_back({start, end, a[i].OpenStart && b[j].OpenStart, a[i].OpenEnd && b[j].OpenEnd});
    }
    // The window that ends first can meet no later window of the other list.
    if (a[i].End < b[j].End)
      ++i;
    else
      ++j;
  }
  return both;
}

std::string UtcClockText(double utc) {
  const double minutes = std::floor(utc * 1440.0 + 0.5);
  const auto minuteOfDay = static_cast<std::int64_t>(minutes - 1440.0 * std::floor(minutes / 1440.0));
  return IntegerText(minuteOfDay / 60, 2) + ":" + IntegerText(minuteOfDay % 60, 2);
}

namespace {

std::string NextHours(int hours) { return "the next " + IntegerText(hours) + " h"; }

std::string DegreesText(double degrees) { return FormatFixed(degrees, 1) + "\u00B0"; }

}  // namespace

std::string CommonMoonText(const std::vector<TimeWindow>& windows, int hours) {
  if (windows.empty()) return "No common Moon in " + NextHours(hours);
  if (windows.size() == 1 && windows[0].OpenStart && windows[0].OpenEnd) {
    return "Common Moon all " + NextHours(hours);
  }
  std::string text = "Common Moon ";
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const TimeWindow& w = windows[i];
    if (i > 0) text += ", ";
    // A window open now reads "now until", and one still open a day ahead "again
    // from" after an earlier one, so that the line never reads as a single span.
    if (w.OpenStart)
      text += "now until " + UtcClockText(w.End);
    else if (w.OpenEnd)
      text += (i > 0 ? "again from " : "from ") + UtcClockText(w.Start);
    else
      text += UtcClockText(w.Start) + "\u2013" + UtcClockText(w.End);
  }
  return text + " UTC";
}

std::string MoonEventsText(const std::string& who, const ElevationDay& day, int hours) {
  const bool highestInside = day.Highest && day.Highest->Utc > day.Start && day.Highest->Utc < day.End &&
                             day.Highest->Elevation >= day.Threshold;
  const std::string highest = highestInside ? "highest " + DegreesText(day.Highest->Elevation) + " at " +
                                                  UtcClockText(day.Highest->Utc)
                                            : std::string();
  if (day.Crossings.empty()) {
    if (day.Samples.empty()) return who + ": not computed";
    if (day.Above.empty()) return who + " below the horizon all " + NextHours(hours);
    return who + " up all " + NextHours(hours) + (highestInside ? ", " + highest + " UTC" : std::string());
  }
  std::vector<std::pair<double, std::string>> events;
  for (const ElevationCrossing& c : day.Crossings) {
    events.emplace_back(c.Utc, (c.Rising ? "rise " : "set ") + UtcClockText(c.Utc));
  }
  if (highestInside) events.emplace_back(day.Highest->Utc, highest);
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text = who;
  for (std::size_t i = 0; i < events.size(); ++i) text += (i == 0 ? " " : ", ") + events[i].second;
  return text + " UTC";
}

}  // namespace zabs
