// SPDX-License-Identifier: GPL-3.0-or-later
// The tracking table's EME cells (a Moon row carries the figures of its instant,
// other targets' rows none) and the core's [Tracking Data] columns.

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "astro/Ephemeris.h"
#include "settings/TrackingDataSection.h"
#include "station/TrackingTable.h"

namespace zabs {
namespace {

constexpr double kStart = 46000.5;  // UTC
constexpr double kStep = 120.0 / 86400.0;

StationState Station(std::uint16_t band = 1296) {
  StationState s;
  s.QthLongitude = -11.625;
  s.QthLatitude = 46.7292;
  s.MoonBand = band;
  s.TrackInterval = 120;
  return s;
}

// The cells the figures of `utc` give, in the order of kEmeColumns.
std::vector<std::string> ExpectedCells(const AstronomySettings& astronomy, const EmeSettings& eme, double utc,
                                       std::uint16_t band) {
  const auto figures = ComputeEmeFigures(EmeQueryOf(Station(band), astronomy, eme), utc);
  EXPECT_TRUE(figures);
  std::vector<std::string> cells;
  for (const EmeColumnInfo& info : kEmeColumns)
    cells.push_back(figures ? EmeCellText(info.Column, *figures) : "");
  return cells;
}

TEST(TrackingTableEme, MoonRowsCarryTheFiguresOfTheirInstant) {
  struct Case {
    const char* name;
    AstronomyModel model;
    const char* dxLocator;
    std::uint16_t band = 1296;
  };
  const Case cases[] = {
      {"classic, no DX station", AstronomyModel::Classic, ""},
      {"classic, DX station", AstronomyModel::Classic, "FN20"},
      {"precise, DX station", AstronomyModel::Precise, "PM95"},
      {"classic, DX station, 24048 MHz", AstronomyModel::Classic, "FN20", 24048},
      {"precise, DX station, 24048 MHz", AstronomyModel::Precise, "PM95", 24048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AstronomySettings astronomy;
    astronomy.Model = c.model;
    EmeSettings eme;
    eme.DxLocator = c.dxLocator;
    TrackingTable table;
    ASSERT_TRUE(table.Start(Station(c.band), astronomy, eme, TargetKind::Moon, kStart));
    ASSERT_TRUE(table.Next(Station(c.band), astronomy, eme, TargetKind::Moon, kStart + kStep));
    ASSERT_EQ(table.Rows().size(), 2u);
    EXPECT_EQ(table.Rows()[0].EmeCells, ExpectedCells(astronomy, eme, kStart + kStep, c.band));
    EXPECT_EQ(table.Rows()[1].EmeCells, ExpectedCells(astronomy, eme, kStart, c.band));
    EXPECT_NE(table.Rows()[0].EmeCells, table.Rows()[1].EmeCells);  // the instant's own figures
    // The DX columns have values exactly when there is a DX station.
    for (std::size_t i = 0; i < kEmeColumns.size(); ++i) {
      const bool noValue = table.Rows()[0].EmeCells[i] == kNoValueCell;
      EXPECT_EQ(noValue, kEmeColumns[i].NeedsDx && *c.dxLocator == '\0') << kEmeColumns[i].Key;
    }
    // The fixed cells are the ones the table has always had.
    TrackResult moon;
    ASSERT_TRUE(ComputeTrackTarget(
        [&c] {
          StationState s = Station(c.band);
          s.TargetKind = TargetKind::Moon;
          return s;
        }(),
        astronomy, kStart, 120, 0, moon));
    EXPECT_EQ(table.Rows()[1].Cells,
              TrackRowCellTexts(TargetKind::Moon, moon, !ShiftNeedsPreviousRow(c.model)));
    // Every cell fits the table's ten characters, also at the highest band's Doppler.
    for (const std::string& cell : table.Rows()[0].EmeCells) EXPECT_LE(cell.size(), 10u) << cell;
  }
}

TEST(TrackingTableEme, OtherTargetsHaveNoEmeCells) {
  EmeSettings eme;
  eme.DxLocator = "FN20";
  for (TargetKind target : {TargetKind::Sun, TargetKind::Cygnus}) {
    TrackingTable table;
    ASSERT_TRUE(table.Start(Station(), AstronomySettings{}, eme, target, kStart));
    ASSERT_TRUE(table.Next(Station(), AstronomySettings{}, eme, target, kStart + kStep));
    for (const TrackingRow& row : table.Rows()) EXPECT_TRUE(row.EmeCells.empty());
  }
}

// The core: the columns of the settings file at start, a bad name warned about,
// SetTrackingColumns taken and saved.
class TrackingColumnsTest : public test::CoreFixture {};

TEST_F(TrackingColumnsTest, ColumnsLoadAndSave) {
  EXPECT_TRUE(core->TrackingColumns().empty());
  test::WriteBytes(SettingsPath(), "[Tracking Data]\nColumns=SunWarning,Spread,Nonsense\n");
  Make();
  EXPECT_EQ(core->TrackingColumns(), (std::vector<EmeColumn>{EmeColumn::Spread, EmeColumn::SunWarning}));
  ASSERT_EQ(events.notices.size(), 1u);
  EXPECT_EQ(events.notices[0].rfind("warning: [Tracking Data] Columns=", 0), 0u) << events.notices[0];

  core->SetTrackingColumns({EmeColumn::CrossShift, EmeColumn::DopplerRate});
  EXPECT_EQ(core->TrackingColumns(), (std::vector<EmeColumn>{EmeColumn::DopplerRate, EmeColumn::CrossShift}));
  EXPECT_EQ(LoadTrackingDataSettings(SettingsPath()).Columns, core->TrackingColumns());
  Make();
  EXPECT_EQ(core->TrackingColumns(), (std::vector<EmeColumn>{EmeColumn::DopplerRate, EmeColumn::CrossShift}));
}

TEST_F(TrackingColumnsTest, AFailedSaveThrowsButTheColumnsAreTaken) {
  test::WriteBytes(SettingsPath(), "[Zentavor ABS]\n");
  Make();
  // A folder in the file's place cannot be replaced.
  ASSERT_EQ(std::remove(SettingsPath().c_str()), 0);
  ASSERT_TRUE(std::filesystem::create_directory(SettingsPath()));
  EXPECT_THROW(core->SetTrackingColumns({EmeColumn::Spread}), IniWriteError);
  EXPECT_EQ(core->TrackingColumns(), std::vector<EmeColumn>{EmeColumn::Spread});
  std::filesystem::remove(SettingsPath());
}

}  // namespace
}  // namespace zabs
