// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Section "Motion" of the settings file: the motion guards (motion/MotionSettings.h).
//
//   [Motion]
//   StallSeconds=5         s of driven time in which an axis must move StallDegrees;
//                          0 switches the watchdog off; else 1 to 600; default 5
//   StallDegrees=0.5       degrees, 0.01 to 45; default 0.5
//   ReversalMs=0           ms between one direction line going off and the opposite
//                          one coming on, whole number 0 to 10000; default 0
//   HysteresisDegrees=0    degrees, 0 to 10; default 0
//   AzMin=0  AzMax=360     soft limits in degrees in the antenna's own frame (the
//   ElMin=-90  ElMax=90    readings' frame); azimuth -360 to 720, elevation -90 to
//                          180; each minimum below its maximum
//   MoveSeconds=           seconds of the UTC minute in which automatic tracking may
//                          move: "50-59", "0-9,30-39", "55-4" (through the minute's
//                          end), seconds 0 to 59; empty: always (the default)
//
// A key that is missing takes its default. A value that is not a number in full, lies
// outside its range or is not of its form also takes the default and is reported as
// a problem naming the key; so are both limits of an axis whose minimum is not below
// its maximum.

#include <string>
#include <string_view>
#include <vector>

#include "motion/MotionSettings.h"
#include "settings/IniFile.h"

namespace zabs {

inline constexpr const char* kMotionSection = "Motion";

struct MotionLoad {
  MotionSettings Settings;
  // One sentence per unusable value, naming the section and the key, e.g.
  // "[Motion] StallSeconds=\"0.5\": seconds, 0 (off) or from 1 to 600".
  std::vector<std::string> Problems;
};

MotionLoad LoadMotionSettings(const IniFile& file);
MotionLoad LoadMotionSettings(const std::string& path);

// The keys of the section in the order a save writes them (and the configuration
// table shows them).
inline constexpr const char* kMotionKeys[] = {
    "StallSeconds", "StallDegrees", "ReversalMs", "HysteresisDegrees", "AzMin",
    "AzMax",        "ElMin",        "ElMax",      "MoveSeconds"};

// Takes the text of one key (the settings file's value or an entry typed in the
// Config dialog) into `settings` when it is acceptable for that key; false, and
// `settings` unchanged, when it is not (the dialog then shows "InputError!") or the
// key is not one of kMotionKeys. The order of an axis's limits is not judged here
// (LimitsInOrder).
bool SetMotionValue(MotionSettings& settings, std::string_view key, std::string_view text);

// What the value of `key` must be, for a problem text or a dialog's prompt, e.g.
// "degrees from 0 to 10". Empty for an unknown key.
std::string MotionValueRange(std::string_view key);

// Each axis's minimum lies below its maximum.
bool LimitsInOrder(const MotionSettings& settings);

// The keys and their value texts in kMotionKeys order: numbers as short as they read
// back exactly to 15 digits, the window in QuietSchedule's canonical text. Limits that
// are beyond their ranges (AllOff's infinities) are written as the range's ends.
std::vector<IniEntry> MotionSettingTexts(const MotionSettings& settings);

// Writes every key of the "Motion" section of the file at `path` in one durable
// replacement, leaving every other line as it is. Throws IniWriteError when the file
// cannot be written.
void SaveMotionSettings(const std::string& path, const MotionSettings& settings);

}  // namespace zabs
