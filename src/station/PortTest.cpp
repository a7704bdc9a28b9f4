// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/PortTest.h"

#include "common/NumberText.h"

namespace zabs {
namespace {

const PortTestLine* LineOf(std::uint16_t line) {
  for (const PortTestLine& l : kPortTestLines) {
    if (l.Bit == line) return &l;
  }
  return nullptr;
}

std::string Where(std::uint16_t line) {
  return "data bit " + IntegerText(DataBitOf(line)) + ", pin " + IntegerText(DataPinOf(line));
}

}  // namespace

int DataBitOf(std::uint16_t line) {
  for (int bit = 0; bit < 6; ++bit) {
    if (line == (1u << bit)) return bit;
  }
  return -1;
}

int DataPinOf(std::uint16_t line) {
  const int bit = DataBitOf(line);
  return bit < 0 ? -1 : bit + 2;
}

PortTestView MakePortTestView(const EncoderLines& lines, const StationView& view, std::uint16_t output,
                              std::uint16_t held) {
  PortTestView v;
  for (std::size_t g = 0; g < kPortTestGroups.size(); ++g) {
    const PortTestGroup& group = kPortTestGroups[g];
    PortTestGroupRow& row = v.Groups[g];
    row.Caption = "Select " + IntegerText(group.Select) + (group.Azimuth ? "  AZ bits " : "  EL bits ") +
                  IntegerText(group.FirstBit + 4) + "-" + IntegerText(group.FirstBit);
    for (std::size_t k = 0; k < 5; ++k) {
      const auto bit = static_cast<std::size_t>(group.FirstBit + 4) - k;
      row.Lines[k] = group.Azimuth ? lines.AzBits[bit] : lines.ElBits[bit];
      if (k > 0) row.LinesText += ' ';
      row.LinesText += row.Lines[k] ? '1' : '0';
    }
  }
  v.AzWord = "AZ word = " + IntegerText(lines.AzGroups[0] + lines.AzGroups[1] + lines.AzGroups[2]);
  v.ElWord = "EL word = " + IntegerText(lines.ElGroups[0] + lines.ElGroups[1]);
  v.AzText = view.AntennaAz;
  v.ElText = view.AntennaEl;
  std::string on;
  for (std::size_t i = 0; i < kPortTestLines.size(); ++i) {
    v.LinesOn[i] = (output & kPortTestLines[i].Bit) != 0;
    if (!v.LinesOn[i]) continue;
    if (!on.empty()) on += ", ";
    on += kPortTestLines[i].Caption;
  }
  if (const PortTestLine* line = LineOf(held)) {
    v.LineText =
        std::string(line->Caption) + ((output & held) != 0 ? " on (" : " held but off (") + Where(held) + ")";
  } else if (on.empty()) {
    v.LineText = "Every motor line off";
  } else {
    v.LineText = "No line held; on: " + on;
  }
  v.Status = view.Status;
  return v;
}

}  // namespace zabs
