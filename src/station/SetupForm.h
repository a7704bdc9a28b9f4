// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Set-up window's logic: one page with what a new station must set (its place as
// a locator or as latitude and longitude, the port, both encoders, the tolerances,
// offsets and park position). Each field is judged by the rule of the Config menu
// command that sets it alone (the numeric prompts, the QTH locator, the encoder
// dialog), and what is taken goes through those same commands of the station core,
// so that the station record, the configuration table and the save see it as if the
// menu had been used. A field left as it was filled is not sent again (its text
// may hold fewer decimals than the value behind it).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/EncoderRules.h"
#include "settings/Prompts.h"

namespace zabs {

class StationCore;

// The fields that can be refused. The first eight are the numeric prompts, in the
// order of NumericPrompt.
enum class SetupField {
  AzOffset,
  ElOffset,
  Latitude,
  Longitude,
  AzParkPosition,
  ElParkPosition,
  AzPrecision,
  ElPrecision,
  Locator,
  AzPulses,
  ElPulses,
};
inline constexpr std::size_t kSetupFieldCount = 11;
constexpr SetupField FieldOf(NumericPrompt which) { return static_cast<SetupField>(which); }
// FieldOf relies on the numeric prompts coming first, in their own order.
static_assert(static_cast<std::size_t>(SetupField::Locator) == kNumericPromptCount);
static_assert(FieldOf(NumericPrompt::AzOffset) == SetupField::AzOffset &&
              FieldOf(NumericPrompt::ElPrecision) == SetupField::ElPrecision &&
              FieldOf(NumericPrompt::Longitude) == SetupField::Longitude);

struct SetupEncoder {
  AxisCode Code;  // nothing: the settings file named no known code (nothing chosen)
  std::string Pulses;
  bool Reverse = false;
  std::string Excess;  // kept as it is; not on the page
  bool operator==(const SetupEncoder&) const = default;
};

struct SetupValues {
  std::string Locator;
  std::array<std::string, kNumericPromptCount> Numbers{};  // by NumericPrompt
  int Port = 1;
  std::array<SetupEncoder, 2> Encoders{};  // AZ, EL
  bool operator==(const SetupValues&) const = default;
};

// The page filled from the station as its commands show it: the locator prompt's
// default, each prompt's default text, the port of the LPT menu, each axis as the
// encoder dialog would be filled.
SetupValues SetupValuesOf(const StationCore& core);

// The unit and range shown beside a field: "degrees, -15 to 15" from the prompt's
// own bounds, with the prompt's sign rule for latitude and longitude.
std::string SetupRangeText(NumericPrompt which);
inline constexpr const char* kSetupLocatorHint = "6 characters (JO62QM); fills latitude and longitude";
inline constexpr const char* kSetupPulsesHint = "pulses per 360\u00B0: AZ 1 to 32768, EL 1 to 1024";
inline constexpr const char* kSetupPortHint = "the port the encoders and motors are on";

// Each field's rule, as the command that sets it alone judges it.
bool SetupNumberAccepted(NumericPrompt which, const std::string& text);
bool SetupLocatorAccepted(const std::string& text);
// The encoder dialog's: only digits can be typed (blanks of the filled text aside),
// and the field must hold a number that is not 0.
bool SetupPulsesAccepted(const std::string& text);

// What an apply sends to the station, in the order it is sent.
struct SetupPlan {
  std::optional<int> Port;
  std::vector<std::pair<EncoderAxis, EncoderDialogValues>> Encoders;
  std::vector<std::pair<NumericPrompt, std::string>> Numbers;
  std::optional<std::string> Locator;
  std::vector<SetupField> Refused;  // not sent
};

class SetupForm {
 public:
  explicit SetupForm(SetupValues filled) : filled_(filled), values_(std::move(filled)) {}

  const SetupValues& Values() const { return values_; }

  // A typed locator takes the place of latitude and longitude: a text the locator
  // entry accepts fills their fields with the sub-square's centre.
  void SetLocator(const std::string& text);
  // A latitude or longitude typed by hand takes the place of the locator again.
  void SetNumber(NumericPrompt which, const std::string& text);
  void SetPort(int lpt) { values_.Port = lpt; }
  void SetEncoder(EncoderAxis axis, const SetupEncoder& encoder);

  // The fields changed since the page was filled, judged: the accepted ones as the
  // commands to send, the others refused (also the pulses of an axis that has no
  // code chosen: the encoder dialog's apply always stores one).
  SetupPlan Plan() const;

  // After an apply: the page shows the station as it is now (`now`, SetupValuesOf),
  // except the refused fields, which keep what was typed.
  void Applied(const SetupValues& now, const std::vector<SetupField>& refused);

 private:
  SetupValues filled_;
  SetupValues values_;
  bool locatorTyped_ = false;
};

// Sends a plan through the station's Config commands; the fields a command refused
// after all are added to the plan's refused ones, which are returned.
std::vector<SetupField> ApplySetupPlan(StationCore& core, const SetupPlan& plan);

}  // namespace zabs
