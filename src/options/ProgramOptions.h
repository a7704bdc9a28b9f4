// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's command line: "--driver NAME" chooses the port's backend for
// this run whatever the settings file says ("--driver simulator" tries the program
// out without touching a port), "--help" prints the usage. Anything else is refused,
// so that a mistyped "--driver" never lets the program open the real port.

#include <optional>
#include <string>
#include <vector>

namespace zabs {

struct ProgramOptions {
  bool Help = false;
  std::optional<std::string> Driver;  // "auto", "ppdev", "direct" or "simulator", in any case
};

struct ProgramParse {
  std::optional<ProgramOptions> Options;  // set when the arguments were usable
  std::string Error;                      // one line, set otherwise
};

// The arguments after the program's name (those the toolkit takes for itself, such as
// "-platform", already removed).
ProgramParse ParseProgramArgs(const std::vector<std::string>& args);

// Whether the arguments ask for the usage: looked for before the toolkit starts,
// which needs a display.
bool AsksForHelp(const std::vector<std::string>& args);

std::string ProgramHelpText();

}  // namespace zabs
