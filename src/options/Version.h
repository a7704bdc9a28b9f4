// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "--version" on every program of the package: answered before anything else
// starts, so it needs no display, no port and no settings file.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zabs {

inline bool AsksForVersion(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--version") != args.end();
}

// "zentavor-abs (Zentavor ABS) 1.5" and the licence line.
inline std::string VersionText(std::string_view program) {
  return std::string(program) + " (Zentavor ABS) " + ZABS_VERSION +
         "\nLicence GPL-3.0-or-later: free to change and pass on; no warranty.\n";
}

}  // namespace zabs
