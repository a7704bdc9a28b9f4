// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the Config menu's "Motion..." dialog: one field per key of the
// settings file's [Motion] section, filled with the guards' settings in force, and
// its OK, which takes all fields at once or none of them.

#include <array>
#include <cstddef>
#include <string>

#include "motion/MotionSettings.h"
#include "settings/MotionSection.h"

namespace zabs {

inline constexpr std::size_t kMotionFieldCount = std::size(kMotionKeys);

struct MotionField {
  const char* Key;           // the settings file's key
  const char* Caption;       // the dialog's caption of the field
  const char* TableCaption;  // the configuration table's (narrow) caption
};

// In kMotionKeys order.
inline constexpr MotionField kMotionFields[kMotionFieldCount] = {
    {"StallSeconds", "Stall time (s, 0 = off)", "Stall s"},
    {"StallDegrees", "Stall movement (\xC2\xB0)", "Stall \xC2\xB0"},
    {"ReversalMs", "Reversal delay (ms)", "Reversal ms"},
    {"HysteresisDegrees", "Hysteresis (\xC2\xB0)", "Hysteresis"},
    {"AzMin", "AZ lower limit (\xC2\xB0)", "AZ-Min"},
    {"AzMax", "AZ upper limit (\xC2\xB0)", "AZ-Max"},
    {"ElMin", "EL lower limit (\xC2\xB0)", "EL-Min"},
    {"ElMax", "EL upper limit (\xC2\xB0)", "EL-Max"},
    {"MoveSeconds", "Tracking moves in seconds", "Move s"},
};

inline constexpr const char* kMotionDialogCaption = "Motion";

using MotionTexts = std::array<std::string, kMotionFieldCount>;

// The fields' texts for the settings in force, as the settings file has them.
MotionTexts MotionFieldTexts(const MotionSettings& settings);

// The configuration table's texts: the fields' texts, but "always" for quiet seconds
// that never hold tracking back.
MotionTexts MotionTableTexts(const MotionSettings& settings);

struct MotionEntryOutcome {
  // Every field was acceptable and each axis's minimum lies below its maximum;
  // Settings then holds the new settings.
  bool Accepted = false;
  MotionSettings Settings;
  // When not accepted: the index of the first field to correct (for a pair of
  // limits the wrong way round, its minimum).
  std::size_t FirstBadField = 0;
};

// The dialog's OK with the typed texts (surrounding blanks ignored).
MotionEntryOutcome ApplyMotionEntry(const MotionSettings& current, const MotionTexts& typed);

}  // namespace zabs
