// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Contents of the configuration table window: the port row and twelve numeric rows,
// each with its caption, its value label and its number format. The window keeps
// its own snapshot of the twelve values, refreshed each time the Config menu opens;
// the labels are filled from that snapshot when the window is shown. A tolerance
// row whose value is below half a step of its axis's encoder also shows the half
// step that pointing uses instead ("0.20→0.5").

#include <array>
#include <cstddef>
#include <string>

#include "rotor/StationState.h"

namespace zabs {

// The numeric rows, top to bottom.
enum class CfgRow {
  AzPulsesPer360,
  ElPulsesPer360,
  AzExcessValue,
  ElExcessValue,
  AzOffset,
  ElOffset,
  QthLongitude,
  QthLatitude,
  AzParkPosition,
  ElParkPosition,
  AzPrecision,
  ElPrecision,
};
inline constexpr std::size_t kCfgRowCount = 12;

struct CfgRowInfo {
  CfgRow Row;
  const char* Caption;  // left-hand caption, e.g. "AZ-P/360 = "
  const char* Name;     // the row's name, e.g. "AzPulsesPer360" (its value label's)
  int Width;            // minimum width, padded with leading blanks
  int Decimals;
  double StationState::*Field;
};

// The twelve rows in window order; CfgRows()[i].Row == CfgRow(i).
const std::array<CfgRowInfo, kCfgRowCount>& CfgRows();
const CfgRowInfo& CfgRowFor(CfgRow row);

// The port row: caption and name.
inline constexpr const char* kCfgPortCaption = "LPT-Port = ";
inline constexpr const char* kCfgPortName = "Port";

// The window's own copy of the twelve values, indexed by CfgRow.
struct CfgSnapshot {
  std::array<double, kCfgRowCount> Values{};
  double& operator[](CfgRow row) { return Values[static_cast<std::size_t>(row)]; }
  double operator[](CfgRow row) const { return Values[static_cast<std::size_t>(row)]; }
};

// The twelve settings copied from the station record (opening the Config menu).
CfgSnapshot TakeCfgSnapshot(const StationState& state);

// A row's value as its label shows it when the window is filled: fixed-point with the
// row's decimals, padded to the row's width, then cut to its first 10 characters.
std::string CfgValueText(CfgRow row, double value);

// `text` (a tolerance row's value text) followed by "→" and the tolerance pointing
// uses ("0.20→0.5") when `tolerance` is below half a step of the axis's encoder
// (motion/PointingTolerance.h); `text` alone otherwise.
std::string CfgToleranceText(std::string text, double tolerance, AxisCode code, double pulsesPer360);

// All twelve value texts from a snapshot, in row order (the window's FormShow); the
// tolerance rows judged with the snapshot's pulses and the axes' codes.
std::array<std::string, kCfgRowCount> CfgValueTexts(const CfgSnapshot& snapshot, AxisCode azCode,
                                                    AxisCode elCode);

// The port label when the window is filled: "1" if LPT1 carries the check mark, then
// "2" if LPT2 does; with neither, the label keeps `currentText`.
std::string CfgPortText(bool lpt1Checked, bool lpt2Checked, const std::string& currentText);

}  // namespace zabs
