// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The satellite link to WinOrbit: once a second while WinOrbit is the target, one
// poll connects to WinOrbit's DDE service, asks alternately for the chosen
// satellite's name and for its position, and turns the answer into the new target
// and the texts of the three target labels. The poll decides; the station core
// applies its result (status line, labels, colours, pointing step) to its view.
//
// The conversation: service "WinOrbit", topic "TrackingInfo", items
// "SatelliteName" (the name) and "AzEl" (azimuth "|" elevation, degrees, with "."
// or "," as decimal separator).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/TrackerConversation.h"
#include "rotor/StationState.h"

namespace zabs {

inline constexpr const char* kWinOrbitService = "WinOrbit";
inline constexpr const char* kWinOrbitTopic = "TrackingInfo";
inline constexpr const char* kWinOrbitNameItem = "SatelliteName";
inline constexpr const char* kWinOrbitPositionItem = "AzEl";

// Status line texts after a poll (and "not connected" when the link is stopped).
inline constexpr const char* kWinOrbitConnected = "WinOrbit connected!";
inline constexpr const char* kWinOrbitNotConnected = "WinOrbit not connected!";

// The WinOrbit command's Object label text and the poll timer's period.
inline constexpr const char* kWinOrbitObjectText = "Object = WinOrbit";
inline constexpr int kWinOrbitPollIntervalMs = 1000;

// Limits of the received texts, in characters.
inline constexpr std::size_t kWinOrbitItemLength = 30;
inline constexpr std::size_t kWinOrbitAngleLength = 10;

// Colours of the target labels: navy (0, 0, 128) for a target above the horizon
// and after a failed poll, maroon (128, 0, 0) for one at or below it.
enum class LabelColour { Navy, Maroon };

// What one poll changes in the station view. Empty optionals leave the control as
// it is. AzTarget and ElTarget have already been written to the station record
// when TargetSet is true.
struct WinOrbitPoll {
  std::string Status;                     // the status line, always written
  std::optional<LabelColour> Colour;      // all three target labels
  std::optional<std::string> TargetName;  // the target label "Object = ..."
  std::optional<std::string> TargetAz;    // the target azimuth label
  std::optional<std::string> TargetEl;    // the target elevation label
  bool TargetSet = false;
  bool PointingDue = false;  // run the pointing step now
};

// A position reply read into numbers and the texts the labels show.
struct AzElReply {
  double Azimuth = 0;    // degrees
  double Elevation = 0;  // degrees
  std::string AzText;    // as received, at most 10 characters, "," made "."
  std::string ElText;
};

// Reads an "AzEl" reply: its first 30 characters, the azimuth before the first
// "|" and the elevation after it, each without blanks, tabs, CR or LF at its ends,
// cut to 10 characters with every "," made ".", each read as a complete decimal
// number. Nothing unless both texts are
// finite numbers in full: a reply without "|", with an empty side or with any
// other text must not move the antenna.
std::optional<AzElReply> ReadAzEl(std::string_view reply);

// The first `count` characters of UTF-8 `text`, never splitting a character.
std::string CutCharacters(std::string_view text, std::size_t count);

class WinOrbitLink {
 public:
  explicit WinOrbitLink(std::unique_ptr<TrackerConversation> conversation);

  // One poll (the WinOrbit timer's tick). Connects, flips the item toggle and
  // requests the item it selects: "SatelliteName" when the toggle was clear,
  // "AzEl" when it was set, so the name comes first after program start. The
  // toggle flips on every poll, whether it succeeds or not. A position reply sets
  // AzTarget and ElTarget; the pointing step is due when the elevation is above 0
  // and tracking is on. No answer, or a position reply that is not two numbers,
  // gives the failure result: "WinOrbit not connected!", navy placeholders, and
  // the station record untouched. The conversation is closed before returning.
  WinOrbitPoll Poll(StationState& station);

  // Stopping the link closes any open conversation. The item toggle is kept:
  // starting the link again continues the alternation.
  void Stop();

  // True when the next poll asks for "AzEl".
  bool NextAsksPosition() const { return toggle_; }

 private:
  std::unique_ptr<TrackerConversation> conversation_;
  bool toggle_ = false;  // false at program start: the first poll asks for the name
};

}  // namespace zabs
