// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CfgTable.h"

#include "common/NumberText.h"
#include "motion/PointingTolerance.h"

namespace zabs {

namespace {

constexpr std::size_t kCfgValueLength = 10;

}  // namespace

const std::array<CfgRowInfo, kCfgRowCount>& CfgRows() {
  static const std::array<CfgRowInfo, kCfgRowCount> rows = {{
      {CfgRow::AzPulsesPer360, "AZ-P/360 = ", "AzPulsesPer360", 5, 0, &StationState::AzPulsesPer360},
      {CfgRow::ElPulsesPer360, "EL-P/360 = ", "ElPulsesPer360", 5, 0, &StationState::ElPulsesPer360},
      {CfgRow::AzExcessValue, "AZ-ExVal. = ", "AzExcessValue", 5, 0, &StationState::AzExcessValue},
      {CfgRow::ElExcessValue, "EL-ExVal. = ", "ElExcessValue", 5, 0, &StationState::ElExcessValue},
      {CfgRow::AzOffset, "AZ-Offset =", "AzOffset", 5, 2, &StationState::AzOffset},
      {CfgRow::ElOffset, "EL-Offset = ", "ElOffset", 5, 2, &StationState::ElOffset},
      {CfgRow::QthLongitude, "QTH-Lon.= ", "QthLongitude", 4, 4, &StationState::QthLongitude},
      {CfgRow::QthLatitude, "QTH-Lat.=", "QthLatitude", 4, 4, &StationState::QthLatitude},
      {CfgRow::AzParkPosition, "AZ-Park.=", "AzParkPosition", 5, 2, &StationState::AzParkPosition},
      {CfgRow::ElParkPosition, "EL-Park.=", "ElParkPosition", 5, 2, &StationState::ElParkPosition},
      {CfgRow::AzPrecision, "AZ-Prec.=", "AzPrecision", 2, 2, &StationState::AzPrecision},
      {CfgRow::ElPrecision, "EL-Prec.=", "ElPrecision", 2, 2, &StationState::ElPrecision},
  }};
  return rows;
}

const CfgRowInfo& CfgRowFor(CfgRow row) { return CfgRows()[static_cast<std::size_t>(row)]; }

CfgSnapshot TakeCfgSnapshot(const StationState& state) {
  CfgSnapshot snapshot;
  for (const CfgRowInfo& spec : CfgRows()) snapshot[spec.Row] = state.*spec.Field;
  return snapshot;
}

std::string CfgValueText(CfgRow row, double value) {
  const CfgRowInfo& spec = CfgRowFor(row);
  return CutText(FormatFixed(value, spec.Decimals, spec.Width), kCfgValueLength);
}

std::string CfgToleranceText(std::string text, double tolerance, AxisCode code, double pulsesPer360) {
  const AxisTolerance t = EffectiveTolerance(tolerance, code, pulsesPer360);
  // Not cut: the value label holds the ten characters of "0.10\u21920.176".
  if (t.Widened) text += "\u2192" + FormatGeneral(t.Used, 3);
  return text;
}

std::array<std::string, kCfgRowCount> CfgValueTexts(const CfgSnapshot& snapshot, AxisCode azCode,
                                                    AxisCode elCode) {
  std::array<std::string, kCfgRowCount> texts;
  for (const CfgRowInfo& spec : CfgRows()) {
    texts[static_cast<std::size_t>(spec.Row)] = CfgValueText(spec.Row, snapshot[spec.Row]);
  }
  auto& az = texts[static_cast<std::size_t>(CfgRow::AzPrecision)];
  az = CfgToleranceText(az, snapshot[CfgRow::AzPrecision], azCode, snapshot[CfgRow::AzPulsesPer360]);
  auto& el = texts[static_cast<std::size_t>(CfgRow::ElPrecision)];
  el = CfgToleranceText(el, snapshot[CfgRow::ElPrecision], elCode, snapshot[CfgRow::ElPulsesPer360]);
  return texts;
}

std::string CfgPortText(bool lpt1Checked, bool lpt2Checked, const std::string& currentText) {
  std::string text = currentText;
  if (lpt1Checked) text = "1";
  if (lpt2Checked) text = "2";
  return text;
}

}  // namespace zabs
