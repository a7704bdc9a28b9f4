// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/WinOrbitLink.h"

#include <algorithm>
#include <cmath>

#include "common/NumberText.h"
#include "rotor/Decoding.h"

namespace zabs {
namespace {

// The degree sign of the label texts (UTF-8).
constexpr const char* kDegree = "\u00B0";

// A complete, finite decimal number; the reply's numbers must be both.
std::optional<double> ReadAngle(const std::string& text) {
  const std::optional<double> value = ParseStrictNumber(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// The text without blanks, tabs, CR or LF at either end: a server that ends its
// reply with a line break (or pads a field) still sends a number.
std::string_view TrimSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string AngleText(std::string_view text) {
  std::string cut = CutCharacters(TrimSpace(text), kWinOrbitAngleLength);
  std::replace(cut.begin(), cut.end(), ',', '.');
  return cut;
}

WinOrbitPoll Failed() {
  WinOrbitPoll poll;
  poll.Status = kWinOrbitNotConnected;
  poll.Colour = LabelColour::Navy;
  poll.TargetName = kObjectPlaceholder;
  poll.TargetAz = kAzPlaceholder;
  poll.TargetEl = kElPlaceholder;
  return poll;
}

}  // namespace

std::string CutCharacters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t chars = 0; i < text.size(); ++i) {
    // A byte that is not a continuation byte (10xxxxxx) starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == count) break;
      ++chars;
    }
  }
  return CutText(text, i);
}

std::optional<AzElReply> ReadAzEl(std::string_view reply) {
  const std::string text = CutCharacters(reply, kWinOrbitItemLength);
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos) return std::nullopt;
  AzElReply result;
  result.AzText = AngleText(std::string_view(text).substr(0, bar));
  result.ElText = AngleText(std::string_view(text).substr(bar + 1));
  const std::optional<double> az = ReadAngle(result.AzText);
  const std::optional<double> el = ReadAngle(result.ElText);
  if (!az || !el) return std::nullopt;
  result.Azimuth = *az;
  result.Elevation = *el;
  return result;
}

WinOrbitLink::WinOrbitLink(std::unique_ptr<TrackerConversation> conversation)
    : conversation_(std::move(conversation)) {}

WinOrbitPoll WinOrbitLink::Poll(StationState& station) {
  const bool connected = conversation_->Connect(kWinOrbitService, kWinOrbitTopic);
  toggle_ = !toggle_;
  const bool askName = toggle_;
  std::optional<std::string> reply;
  if (connected) {
    reply = conversation_->Request(askName ? kWinOrbitNameItem : kWinOrbitPositionItem, kRequestTimeLimit);
  }
  // Each poll connects anew, so nothing is left open between polls.
  conversation_->Close();
  if (!reply) return Failed();

  WinOrbitPoll poll;
  poll.Status = kWinOrbitConnected;
  if (askName) {
    poll.TargetName = "Object = " + CutCharacters(TrimSpace(*reply), kWinOrbitItemLength);
    return poll;
  }
  const std::optional<AzElReply> position = ReadAzEl(*reply);
  if (!position) return Failed();
  station.AzTarget = position->Azimuth;
  station.ElTarget = position->Elevation;
  poll.TargetSet = true;
  const bool aboveHorizon = position->Elevation > 0;
  poll.Colour = aboveHorizon ? LabelColour::Navy : LabelColour::Maroon;
  poll.PointingDue = aboveHorizon && station.TrackingActive;
  poll.TargetAz = "AZ = " + position->AzText + kDegree;
  poll.TargetEl = "EL = " + position->ElText + kDegree;
  return poll;
}

void WinOrbitLink::Stop() { conversation_->Close(); }

}  // namespace zabs
