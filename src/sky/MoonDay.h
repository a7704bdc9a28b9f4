// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A body's elevation over a span of time for one station: where it passes a given
// elevation (rise and set at 0, or the lowest elevation an EME station works at), the
// spans it stays above it, its highest point, and the spans two stations share.
//
// The elevation is sampled at the start, at every whole ten minutes of UTC inside
// the span, and at the end. Each passage is then refined from its bracket by
// bisection to 0.5 s of the model's own passage (the model's error is another
// matter: the classic Moon's 0.1 degree is up to about half a minute near the
// horizon). A graze — the body rising above the elevation and sinking back between
// two samples — shows as a sampled local highest (or lowest) point near the
// elevation: around every such point within 2 degrees of it, a golden-section search
// finds the true extreme point and, when it passes the elevation, both passages.
//
// Instants are UTC date-times (days since 1899-12-30 00:00), elevations degrees.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zabs {

// The sampling step, days (10 minutes), and the refinement's resolution, days.
inline constexpr double kScanStepDays = 10.0 / 1440.0;
inline constexpr double kCrossingResolutionDays = 0.5 / 86400.0;
// How close to the elevation a sampled extreme point must come for the graze search.
inline constexpr double kGrazeMargin = 2.0;

// The elevation at an instant, or nothing where the model cannot compute it (such an
// instant's sample is left out; no passage is looked for next to it).
using ElevationAt = std::function<std::optional<double>(double utc)>;

struct ElevationSample {
  double Utc = 0;
  double Elevation = 0;
  bool operator==(const ElevationSample&) const = default;
};

struct ElevationCrossing {
  double Utc = 0;
  bool Rising = false;  // from below the elevation to at or above it
  bool operator==(const ElevationCrossing&) const = default;
};

// A span of time; OpenStart / OpenEnd: it began before the scanned span or goes on
// past it (Start / End are then the scanned span's own ends).
struct TimeWindow {
  double Start = 0;
  double End = 0;
  bool OpenStart = false;
  bool OpenEnd = false;
  bool operator==(const TimeWindow&) const = default;
};

struct ElevationDay {
  double Start = 0;
  double End = 0;
  double Threshold = 0;                      // the elevation looked at, degrees
  std::vector<ElevationSample> Samples;      // the curve, in time order
  std::vector<ElevationCrossing> Crossings;  // through Threshold, in time order
  std::vector<TimeWindow> Above;             // at or above Threshold, in time order
  // The highest point: the highest sample, refined when it lies inside the span.
  std::optional<ElevationSample> Highest;
  bool operator==(const ElevationDay&) const = default;
};

// Refinements already done, keyed by their bracket, so that a scan repeated a minute
// later over mostly the same samples refines only what is new. Valid for one
// elevation function and one elevation; Clear it when either changes.
class CrossingMemo {
 public:
  void Clear() {
    found_.clear();
    highest_.clear();
  }
  // Forgets the brackets that end before `utc`.
  void ForgetBefore(double utc);
  std::size_t Size() const { return found_.size() + highest_.size(); }

 private:
  friend class ElevationScanner;
  friend ElevationDay ScanElevation(const ElevationAt&, double, double, double, CrossingMemo*);
  // (bracket start, bracket end, 0 = passage between two samples, 1 = graze search)
  std::map<std::tuple<double, double, int>, std::vector<ElevationCrossing>> found_;
  // The highest point found in a bracket.
  std::map<std::pair<double, double>, std::optional<ElevationSample>> highest_;
};

// The sample instants of [start, end]: start, every whole multiple of kScanStepDays
// strictly between, end. A span of zero length or less gives {start}.
std::vector<double> ScanInstants(double start, double end);

// Samples `elevation` at ScanInstants(start, end) and finds the passages through
// `threshold`, the spans above it and the highest point. `memo` (optional) keeps the
// refinements between scans.
ElevationDay ScanElevation(const ElevationAt& elevation, double start, double end, double threshold,
                           CrossingMemo* memo = nullptr);

// The spans from an elevation day's passages: starting above when the first sample
// is at or above the threshold. Spans of zero length are dropped.
std::vector<TimeWindow> WindowsFromCrossings(bool aboveAtStart,
                                             const std::vector<ElevationCrossing>& crossings, double start,
                                             double end);

// The spans that lie in both lists (each in time order, not overlapping).
std::vector<TimeWindow> IntersectWindows(const std::vector<TimeWindow>& a, const std::vector<TimeWindow>& b);

// --- texts ---

// The UTC time of day "HH:MM", rounded to the nearest minute.
std::string UtcClockText(double utc);

// The Moon's windows shared with a DX station over the next `hours` hours:
//   "Common Moon 14:20–21:05 UTC", several joined by ", " ("Common Moon
//   02:10–04:30, 14:20–21:05 UTC"), a window open at the start "now until 04:30",
//   one open at the end "from 22:00" ("again from 22:00" after another); "Common
//   Moon all the next 24 h" when one window
//   spans everything; "No common Moon in the next 24 h" when there is none.
std::string CommonMoonText(const std::vector<TimeWindow>& windows, int hours);

// A station's Moon over the next `hours` hours from its day at elevation 0:
//   "Moon rise 14:20, highest 41.2° at 18:02, set 21:05 UTC", the events in time
//   order (the highest point only when it lies inside the span and above the
//   horizon); "Moon up all the next 24 h, highest 41.2° at 18:02 UTC";
//   "Moon below the horizon all the next 24 h".
// `who` goes in front ("Moon", "DX IO91WM Moon").
std::string MoonEventsText(const std::string& who, const ElevationDay& horizonDay, int hours);

}  // namespace zabs
