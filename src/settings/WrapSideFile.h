// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own record of the azimuth wrap side (rotor/WrapSide.h), kept between
// runs so that a restart knows on which branch of the overlap the antenna stands:
//
//   [WrapSide]
//   TravelAz=370.5      travel azimuth, degrees
//   Reading=10.5        the encoder's azimuth reading it was found at
//   UTC=1797460800      when, seconds since 1970-01-01 00:00 UTC
//
// The file is replaced durably (FileReplacement.h) each time WrapTracker::RecordDue
// asks for it, so a kill leaves the old record or the new one. Reading it back never
// guesses: a missing file, one that cannot be read, a missing or malformed value, a
// value that is not finite, or a travel azimuth that is not a whole number of turns
// from its reading gives no record, and the tracker then decides from the reading
// alone (Unknown in the overlap).

#include <cstdint>
#include <optional>
#include <string>

#include "rotor/WrapSide.h"
#include "settings/FileReplacement.h"

namespace zabs {

inline constexpr const char* kWrapSideSection = "WrapSide";

struct WrapSideRead {
  std::optional<WrapRecord> Record;
  // Why there is no record: empty for a missing file (the first run), else a
  // sentence naming the path.
  std::string Problem;
};

WrapSideRead ReadWrapSide(const std::string& path);

// The file's text for a record taken at `utcSeconds`.
std::string WrapSideText(const WrapRecord& record, std::int64_t utcSeconds);

// Replaces the file at `path` with the record. Throws FileWriteError when it cannot
// be written; the old file then stays as it was.
void WriteWrapSide(const std::string& path, const WrapRecord& record, std::int64_t utcSeconds);

}  // namespace zabs
