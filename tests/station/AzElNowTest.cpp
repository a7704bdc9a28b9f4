// SPDX-License-Identifier: GPL-3.0-or-later
// azel.dat as this program writes it, read back by a reader of the published format
// written here: every field within its printed precision of the model's values, for
// a thousand instants.
#include "station/AzElNow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "astro/EmeFigures.h"
#include "astro/TrackRow.h"
#include "common/NumberText.h"

namespace zabs {
namespace {

std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

double Number(const std::string& field) {
  std::size_t from = field.find_first_not_of(' ');
  const auto value = ParseStrictNumber(field.substr(from == std::string::npos ? 0 : from));
  EXPECT_TRUE(value.has_value()) << "\"" << field << "\"";
  return value.value_or(std::nan(""));
}

double AzDifference(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(AzElNow, ReadBackForAThousandInstants) {
  StationState station;
  station.QthLatitude = 46.729;
  station.QthLongitude = -11.625;
  EmeSettings eme;
  eme.DxLocator = "FN42KK";
  // Both models at 10368 MHz; the precise one at 24048, whose Doppler needs every
  // character of its fields.
  const std::pair<AstronomyModel, std::uint16_t> cases[] = {
      {AstronomyModel::Classic, 10368}, {AstronomyModel::Precise, 10368}, {AstronomyModel::Precise, 24048}};
  for (const auto& [model, band] : cases) {
    station.MoonBand = band;
    AstronomySettings astronomy;
    astronomy.Model = model;
    for (int i = 0; i < 500; ++i) {
      const double utc = 46388.0 + i * 0.7371;  // from 2027-01-01, every 17.7 hours
      SCOPED_TRACE(FormatFixed(utc, 4));
      const auto values = AzElValuesAt(station, astronomy, eme, utc, i % 2 == 0);
      ASSERT_TRUE(values);
      const std::vector<std::string> lines = Split(wsjtx::AzElText(*values), '\n');
      ASSERT_EQ(lines.size(), 4u);
      // The model's own values.
      const auto figures = ComputeEmeFigures(EmeQueryOf(station, astronomy, eme), utc);
      ASSERT_TRUE(figures && figures->Dx);
      StationState sunStation = station;
      sunStation.TargetKind = TargetKind::Sun;
      TrackResult sun;
      ASSERT_TRUE(ComputeTrackTarget(sunStation, astronomy, utc, 0, 0, sun));
      const int second = static_cast<int>(std::floor((utc - std::floor(utc)) * 86400.0 + 1e-6)) % 86400;
      const std::string time = IntegerText(second / 3600, 2) + ":" + IntegerText(second / 60 % 60, 2) + ":" +
                               IntegerText(second % 60, 2);
      struct Body {
        const char* name;
        double az, el;
      };
      const Body bodies[] = {{"Moon", figures->Ours.Azimuth, figures->Ours.Elevation},
                             {"Sun", sun.Azimuth, sun.Elevation},
                             {"Source", 0, 0}};
      for (int b = 0; b < 3; ++b) {
        const std::vector<std::string> f = Split(lines[static_cast<std::size_t>(b)], ',');
        ASSERT_EQ(f.size(), 4u) << lines[static_cast<std::size_t>(b)];
        EXPECT_EQ(f[0], time);
        EXPECT_EQ(f[3], bodies[b].name);
        EXPECT_EQ(f[1].size(), 5u);
        EXPECT_LE(std::fabs(AzDifference(Number(f[1]), bodies[b].az)), 0.05 + 1e-9) << bodies[b].name;
        EXPECT_LE(std::fabs(Number(f[2]) - bodies[b].el), 0.05 + 1e-9) << bodies[b].name;
      }
      const std::vector<std::string> d = Split(lines[3], ',');
      ASSERT_EQ(d.size(), 7u) << lines[3];
      EXPECT_EQ(Number(d[0]), band);
      EXPECT_LE(std::fabs(Number(d[1]) - *figures->CrossDopplerHz), 0.05 + 1e-9);
      EXPECT_LE(std::fabs(Number(d[2]) - *figures->CrossDopplerRateHzS * 60), 0.005 + 1e-9);
      EXPECT_LE(std::fabs(Number(d[3]) - figures->Ours.DopplerHz), 0.05 + 1e-9);
      EXPECT_LE(std::fabs(Number(d[4]) - figures->Ours.DopplerRateHzS * 60), 0.005 + 1e-9);
      EXPECT_EQ(d[5], "Doppler");
      EXPECT_EQ(d[6], i % 2 == 0 ? " T" : " R");
    }
  }
}

}  // namespace
}  // namespace zabs
