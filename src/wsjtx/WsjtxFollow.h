// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the station takes from WSJT-X's Status messages: the DX station's grid (for
// the sky view and the DX Doppler), the EME band of the dial frequency, the mode;
// and a word when WSJT-X's own grid is not this station's (the station is never
// changed by it). Each change is said once, as a log line; nothing repeats while
// WSJT-X repeats itself.
//
// The settings section that switches the link on:
//
//   [WSJT-X]
//   Listen=1            "1" on, anything else off; missing: off
//   Address=127.0.0.1   the address WSJT-X sends to (its UDP Server setting)
//   Port=2237           UDP port, decimal digits, 1 to 65535; missing: 2237
//   Multicast=          a multicast group to join as well (empty: none), for when
//                       a logger holds the unicast port
//   MoveRule=any        when tracking may move while WSJT-X is heard: any, tx or
//                       rx-end:N (MoveRule.h)
//   AzElFile=           azel.dat written here once a second, in WSJT-X's format,
//                       from this program's model (empty: not written)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/IniFile.h"
#include "wsjtx/MoveRule.h"
#include "wsjtx/WsjtxMessage.h"

namespace zabs::wsjtx {

inline constexpr const char* kWsjtxSection = "WSJT-X";
inline constexpr const char* kDefaultWsjtxAddress = "127.0.0.1";
inline constexpr std::uint16_t kDefaultWsjtxPort = 2237;

struct LinkSettings {
  bool Listen = false;
  std::string Address = kDefaultWsjtxAddress;
  std::uint16_t Port = kDefaultWsjtxPort;
  std::string Multicast;
  // When tracking may move while WSJT-X is heard (MoveRule.h).
  MoveRule Move;
  // azel.dat written once a second at this path (empty: not written).
  std::string AzElFile;
};

struct LinkLoad {
  LinkSettings Settings;
  // One sentence per value not taken: "[WSJT-X] Port=\"70000\": a port number from
  // 1 to 65535; 2237 is used".
  std::vector<std::string> Problems;
};
LinkLoad LoadLinkSettings(const IniFile& file);
LinkLoad LoadLinkSettings(const std::string& path);
// Writes "Listen" ("1" or "0") into the "WSJT-X" section of the file at `path`,
// leaving every other line as it is. Throws IniWriteError when it cannot.
void SaveLinkListen(const std::string& path, bool on);
// Writes "MoveRule" (MoveRuleText) the same way.
void SaveLinkMoveRule(const std::string& path, const MoveRule& rule);

// The EME band (MHz, as the Moon menu names them) whose amateur allocation holds
// the dial frequency, or nothing outside every one of them.
std::optional<std::uint16_t> EmeBandOfDial(std::uint64_t dialHz);

// "10368.100 MHz": a dial frequency for a log line.
std::string DialText(std::uint64_t dialHz);

// What one Status changed.
struct FollowStep {
  std::optional<std::string> DxLocator;  // upper case, 4 or 6 characters
  std::optional<std::uint16_t> Band;
  std::vector<std::string> LogLines;  // "WSJT-X: ..."
  std::optional<std::string> Notice;  // a warning for the operator (not among LogLines)
  // The dial, Hz, when it has just left every EME band (or the first dial heard lies
  // outside them): once until a dial in a band is heard again, for the operator to
  // be told the figures keep their band.
  std::optional<std::uint64_t> OutsideDialHz;
};

class Follower {
 public:
  // `ownLocator`: this station's six-character locator. Fields the sender did
  // not give are left alone; an empty DX grid keeps the DX station there is.
  FollowStep Heard(const Status& status, std::string_view ownLocator);

 private:
  std::string dxGrid_;
  std::string deGridTold_;
  std::string mode_;
  std::optional<std::uint16_t> band_;
  std::uint64_t outsideDialTold_ = 0;
  bool outside_ = false;
};

// "WSJT-X dial 7.074 MHz is outside every EME band; the figures stay on 10368 MHz":
// the operator's word for FollowStep::OutsideDialHz, with the band the figures keep
// (0: none chosen).
std::string OutsideDialNotice(std::uint64_t dialHz, std::uint16_t figuresBand);

}  // namespace zabs::wsjtx
