// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real tracks for the whole-track planner from the classic astronomy: thirty days of
// the Moon, the Sun and Cassiopeia A for stations at latitudes −35, +50 and +70, each
// planned onto four rotators (north stop, south stop, north stop with 90 degrees of
// overlap, north stop over the top). Shared by the planner's tests and its benchmark.

#include <string>
#include <vector>

#include "astro/Ephemeris.h"
#include "astro/TrackResult.h"
#include "common/NumberText.h"
#include "motion/TrackPlanner.h"

namespace zabs::test {

// 2027-01-01 00:00 UTC; one sample a minute for at most a day.
inline constexpr double kCorpusStartUtc = 46388.0;
inline constexpr int kCorpusDays = 30;
inline constexpr int kCorpusMaxSamples = 24 * 60 + 1;
inline constexpr double kCorpusLongitude = -11.625;  // west positive: 11.625 E

enum class CorpusTarget { Moon, Sun, Cassiopeia };

struct CorpusRotator {
  const char* Name;
  PlannerMechanics Mechanics;
};

inline std::vector<CorpusRotator> CorpusRotators() {
  return {{"north stop", {0, 0, false, {}}},
          {"south stop", {180, 0, false, {}}},
          {"450 north stop", {0, 90, false, {}}},
          {"flip", {0, 0, true, {}}}};
}

inline TrackSample CorpusSample(CorpusTarget target, double utc, double latitude, double& moonCentre) {
  TrackResult r;
  switch (target) {
    case CorpusTarget::Moon:
      MoonEphemeris(1296, utc, 1.0, kCorpusLongitude, latitude, moonCentre, r);
      moonCentre = r.MoonCentreDistance;
      break;
    case CorpusTarget::Sun: SunPosition(utc, kCorpusLongitude, latitude, r); break;
    case CorpusTarget::Cassiopeia:
      RadioSourcePosition("23:23:00", "58:49.00", utc, kCorpusLongitude, latitude, r);
      break;
  }
  return {utc, r.Azimuth, r.Elevation};
}

// The track from `startUtc` until the first sample below the horizon after the
// target was up (that sample included), or a day for one that does not set.
inline std::vector<TrackSample> CorpusTrack(CorpusTarget target, double startUtc, double latitude) {
  std::vector<TrackSample> track;
  double moonCentre = 0;
  bool wasUp = false;
  for (int i = 0; i < kCorpusMaxSamples; ++i) {
    const TrackSample s = CorpusSample(target, startUtc + i / 1440.0, latitude, moonCentre);
    track.push_back(s);
    if (s.El >= 0)
      wasUp = true;
    else if (wasUp)
      break;
  }
  return track;
}

struct CorpusCase {
  std::string Name;
  PlannerMechanics Mechanics;
  std::vector<TrackSample> Track;
  TravelPosition Present;  // the middle of the azimuth travel, elevation 0
};

// Moon days one after another, Sun and Cassiopeia days spread over the year.
inline std::vector<CorpusCase> PlannerCorpus() {
  struct Target {
    CorpusTarget Kind;
    const char* Name;
    double DaySpacing;
  };
  const Target targets[] = {{CorpusTarget::Moon, "Moon", 1},
                            {CorpusTarget::Sun, "Sun", 12},
                            {CorpusTarget::Cassiopeia, "Cas A", 12}};
  const double latitudes[] = {-35, 50, 70};
  const std::vector<CorpusRotator> rotators = CorpusRotators();
  std::vector<CorpusCase> corpus;
  for (const Target& t : targets)
    for (double lat : latitudes)
      for (int day = 0; day < kCorpusDays; ++day) {
        const std::vector<TrackSample> track = CorpusTrack(t.Kind, kCorpusStartUtc + day * t.DaySpacing, lat);
        for (const CorpusRotator& r : rotators) {
          const std::string name = std::string(t.Name) + " lat " + FormatFixed(lat, 0) + " day " +
                                   FormatFixed(day, 0) + ", " + r.Name;
          const double middle = (TravelAzMin(r.Mechanics) + TravelAzMax(r.Mechanics)) / 2;
          corpus.push_back({name, r.Mechanics, track, {middle, 0}});
        }
      }
  return corpus;
}

}  // namespace zabs::test
