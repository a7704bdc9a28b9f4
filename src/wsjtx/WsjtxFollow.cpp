// SPDX-License-Identifier: GPL-3.0-or-later
#include "wsjtx/WsjtxFollow.h"

#include "common/NumberText.h"
#include "settings/EmeSection.h"

namespace zabs::wsjtx {

namespace {

// Reads the link's settings section into values plus sentences about what was refused, writes two
// of its keys back, and turns successive Status messages into the changes worth telling.
// Follower::Heard compares the fields given with what it last acted on, held in the Follower's
// members, and fills a FollowStep where they differ, so one Follower has to see the messages in
// the order they arrive. The dial frequency is looked up in a table of band edges. The changes
// leave through the returned step, for the caller to act on.
std::string Problem(const char* key, const std::string& value, const std::string& expected) {
  return std::string("[") + kWsjtxSection + "] " + key + "=\"" + value + "\": " + expected;
}

struct BandEdges {
  std::uint16_t band;
  std::uint64_t lowHz, highHz;
};
// The amateur allocations around each EME band (the widest of the regions').
constexpr BandEdges kBands[] = {
    {144, 144'000'000, 148'000'000},         {432, 420'000'000, 450'000'000},
    {1296, 1'240'000'000, 1'300'000'000},    {2304, 2'300'000'000, 2'450'000'000},
    {5760, 5'650'000'000, 5'925'000'000},    {10368, 10'000'000'000, 10'500'000'000},
    {24048, 24'000'000'000, 24'250'000'000},
};

}  // namespace

// Starts from the defaults of LinkSettings and overwrites a value only when the file gives a
// usable one, so a refused Port or MoveRule leaves its default standing and adds a sentence to
// Problems.
LinkLoad LoadLinkSettings(const IniFile& file) {
  LinkLoad load;
  LinkSettings& s = load.Settings;
  if (const auto on = file.ReadString(kWsjtxSection, "Listen")) {
    // Only the exact text "1" switches the link on. "yes" leaves it off with a problem noted, an
    // empty value leaves it off silently.
    s.Listen = *on == "1";
    if (*on != "1" && *on != "0" && !on->empty()) {
      load.Problems.push_back(Problem("Listen", *on, "neither 1 (on) nor 0 (off); the link is off"));
    }
  }
  if (const auto address = file.ReadString(kWsjtxSection, "Address"); address && !address->empty()) {
    s.Address = *address;
  }
  if (const auto port = file.ReadString(kWsjtxSection, "Port"); port && !port->empty()) {
    // Digits only, so a sign, a space or a fraction is refused before the number is parsed.
    // "70000" passes this test and is refused by the range, "+2237" is refused here.
    const bool digits = port->find_first_not_of("0123456789") == std::string::npos && port->size() <= 5;
    const auto value = digits ? ParseNumberInRange(*port, 1, 65535) : std::nullopt;
    if (value) {
      s.Port = static_cast<std::uint16_t>(*value);
    } else {
      load.Problems.push_back(Problem(
          "Port", *port, "a port number from 1 to 65535; " + IntegerText(kDefaultWsjtxPort) + " is used"));
    }
  }
  // Taken even when empty, unlike Address and Port, because an empty group is a setting of its
  // own: join none.
  if (const auto group = file.ReadString(kWsjtxSection, "Multicast")) s.Multicast = *group;
  if (const auto rule = file.ReadString(kWsjtxSection, "MoveRule"); rule && !rule->empty()) {
    if (const auto parsed = ParseMoveRule(*rule)) {
      s.Move = *parsed;
    } else {
      load.Problems.push_back(
          Problem("MoveRule", *rule, "any, tx or rx-end:N (N from 1 to 59); any is used"));
    }
  }
  if (const auto path = file.ReadString(kWsjtxSection, "AzElFile")) s.AzElFile = *path;
  return load;
}

LinkLoad LoadLinkSettings(const std::string& path) { return LoadLinkSettings(IniFile::Load(path)); }

void SaveLinkListen(const std::string& path, bool on) {
  // Loaded afresh for each save, so the change is made to the file's present content and not to
  // what was read earlier.
  IniFile file = IniFile::Load(path);
  file.WriteString(kWsjtxSection, "Listen", on ? "1" : "0");
}

void SaveLinkMoveRule(const std::string& path, const MoveRule& rule) {
  IniFile file = IniFile::Load(path);
  file.WriteString(kWsjtxSection, "MoveRule", MoveRuleText(rule));
}

std::optional<std::uint16_t> EmeBandOfDial(std::uint64_t dialHz) {
  for (const BandEdges& b : kBands) {
    // Both edges belong to the band, and the table's ranges do not overlap, so at most one row
    // matches and the row order does not matter.
    if (dialHz >= b.lowHz && dialHz <= b.highHz) return b.band;
  }
  return std::nullopt;
}

std::string DialText(std::uint64_t dialHz) {
  return FormatFixed(static_cast<double>(dialHz) / 1e6, 3) + " MHz";
}

FollowStep Follower::Heard(const Status& status, std::string_view ownLocator) {
  FollowStep step;
  if (status.Given(StatusField::DxGrid) && status.dxGrid && !status.dxGrid->empty()) {
    const auto grid = NormaliseDxLocator(*status.dxGrid);
    // The normalised forms are compared, so a repeated grid gives no step. A grid that cannot be
    // normalised is dropped and the last good one stays.
    if (grid && *grid != dxGrid_) {
      dxGrid_ = *grid;
      step.DxLocator = *grid;
      const std::string call = status.Given(StatusField::DxCall) && status.dxCall ? *status.dxCall : "";
      step.LogLines.push_back("WSJT-X: DX station " + (call.empty() ? std::string() : call + " in ") + *grid);
    }
  }
  if (status.Given(StatusField::DeGrid) && status.deGrid && status.deGrid->size() >= 4) {
    const auto grid = NormaliseDxLocator(*status.deGrid);
    // Only the characters both locators have are compared: "JN58" against "JN58TD" compares four
    // and agrees, so a shorter grid in WSJT-X raises no notice.
    const std::size_t common = grid ? std::min(grid->size(), ownLocator.size()) : 0;
    if (grid && common >= 4 && grid->compare(0, common, ownLocator.substr(0, common)) != 0 &&
        *grid != deGridTold_) {
      deGridTold_ = *grid;
      step.Notice = "WSJT-X's own grid " + *grid + " is not this station's locator " +
                    std::string(ownLocator) +
                    ": the station's place is left as it is; set it in Config > QTH or in WSJT-X.";
    }
  }
  if (status.Given(StatusField::DialFrequency) && status.dialFrequencyHz != 0) {
    const auto band = EmeBandOfDial(status.dialFrequencyHz);
    if (band) {
      // Back in a band: the next dial outside is news again, even the same one.
      outside_ = false;
      outsideDialTold_ = 0;
    }
    // An empty band_ differs from any band, so the first band heard is reported, and so is a
    // return to the same band after the dial was outside.
    if (band && band != band_) {
      band_ = band;
      step.Band = band;
      step.LogLines.push_back("WSJT-X: dial " + DialText(status.dialFrequencyHz) + ", EME band " +
                              IntegerText(*band) + " MHz");
    } else if (!band && status.dialFrequencyHz != outsideDialTold_) {
      outsideDialTold_ = status.dialFrequencyHz;
      band_.reset();
      // Moving from 7.074 to 14.074 MHz logs both dials but sets OutsideDialHz for the first
      // alone, since outside_ is already true at the second.
      if (!outside_) step.OutsideDialHz = status.dialFrequencyHz;
      outside_ = true;
      step.LogLines.push_back("WSJT-X: dial " + DialText(status.dialFrequencyHz) +
                              " lies in no EME band; the figures keep their band");
    }
  }
  // A null mode is passed over, while an empty one counts as a change and is logged as "none".
  if (status.Given(StatusField::Mode) && status.mode && *status.mode != mode_) {
    mode_ = *status.mode;
    step.LogLines.push_back("WSJT-X: mode " + (mode_.empty() ? std::string("none") : mode_));
  }
  return step;
}

std::string OutsideDialNotice(std::uint64_t dialHz, std::uint16_t figuresBand) {
  return "WSJT-X dial " + DialText(dialHz) + " is outside every EME band; " +
         (figuresBand != 0 ? "the figures stay on " + IntegerText(figuresBand) + " MHz"
                           : std::string("the figures have no band (Track > Moon)"));
}

}  // namespace zabs::wsjtx
