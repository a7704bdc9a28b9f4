// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The port test: what the "Port test" window shows and which motor line each of
// its buttons switches. The window renders a PortTestView after every poll tick
// and forwards its buttons to StationCore::PortTestLineDown / PortTestLineUp; the
// lines go the one way every drive word goes (the rules' word, the guards, the
// port), so a test line obeys the same limits, faults and watchdog.
//
// The connector: the data register's bits 0..5 are DB-25 pins 2..7; the status
// register's bits 7, 6, 5, 4, 3 are pins 11 (BUSY, read inverted by the port), 10,
// 12, 13 and 15, the five lines of a group from the highest weight down.

#include <array>
#include <cstdint>
#include <string>

#include "rotor/Decoding.h"
#include "rotor/StationState.h"
#include "station/StationView.h"

namespace zabs {

// A motor line of the data register and its button.
struct PortTestLine {
  std::uint16_t Bit;    // the DriveBit
  const char* Name;     // the button's object name
  const char* Caption;  // the button's text
};

inline constexpr std::array<PortTestLine, 6> kPortTestLines{{
    {DriveBit::AzLeft, "AzLeftLine", "AZ left (CCW)"},
    {DriveBit::AzRight, "AzRightLine", "AZ right (CW)"},
    {DriveBit::ElUp, "ElUpLine", "EL up"},
    {DriveBit::ElDown, "ElDownLine", "EL down"},
    {DriveBit::AzFast, "AzFastLine", "AZ fast"},
    {DriveBit::ElFast, "ElFastLine", "EL fast"},
}};

// The data register bit (0..5) of a single line, and its connector pin (2..7);
// -1 for anything but one motor line.
int DataBitOf(std::uint16_t line);
int DataPinOf(std::uint16_t line);

// A select group: the control register value that puts it on the status lines.
struct PortTestGroup {
  std::uint8_t Select;
  bool Azimuth;
  int FirstBit;  // the encoder word's bit of the group's lowest line
};

// In the order the poll tick reads them.
inline constexpr std::array<PortTestGroup, 5> kPortTestGroups{{
    {2, true, 0},
    {1, true, 5},
    {0, true, 10},
    {7, false, 0},
    {6, false, 5},
}};

// The status pins of a group's five lines, highest weight first.
inline constexpr std::array<int, 5> kStatusPins{11, 10, 12, 13, 15};

struct PortTestGroupRow {
  std::string Caption;        // "Select 1  AZ bits 9-5"
  std::array<bool, 5> Lines;  // highest weight first: a line that is 1
  std::string LinesText;      // "0 1 1 0 0"
};

struct PortTestView {
  std::array<PortTestGroupRow, 5> Groups;
  std::string AzWord;  // "AZ word = 1234" (before any reversal)
  std::string ElWord;
  // The readings as the main window shows them ("Az= 143.0°").
  std::string AzText;
  std::string ElText;
  // For each of kPortTestLines: the line is on at the port.
  std::array<bool, 6> LinesOn{};
  // The held line's state, or which lines are on without one held.
  std::string LineText;
  // The station's status line: why a guard keeps a held line off.
  std::string Status;
  bool operator==(const PortTestView&) const = default;
};

// The window's content from the last tick's lines, the station's view, the word
// on the data register and the held line (0: none).
PortTestView MakePortTestView(const EncoderLines& lines, const StationView& view, std::uint16_t output,
                              std::uint16_t held);

}  // namespace zabs
