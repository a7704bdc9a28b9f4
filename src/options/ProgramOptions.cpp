// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/ProgramOptions.h"

#include <algorithm>
#include <array>

#include "common/AsciiLower.h"
#include "options/CommandLineWord.h"

namespace zabs {

namespace {

constexpr std::array<const char*, 4> kDrivers = {"auto", "ppdev", "direct", "simulator"};

}  // namespace

std::string ProgramHelpText() {
  return R"(Usage: zentavor-abs [--driver auto|ppdev|direct|simulator] [--help] [--version]

Shows where the antenna points and steers the rotator on the parallel port; the
settings file ZentavorABS.ini is read from and written to the working folder.

  --driver NAME   how the port is reached for this run, whatever the settings
                  file's [Interface] section says: auto (ppdev when the port's
                  device exists, else the simulated rotator), ppdev, direct
                  (x86 port I/O, needs root) or simulator
  --help          this text
  --version       the program's version

Qt's own options (such as -platform offscreen) are accepted as well.
Exit status: 0 when the program is closed or ended by a signal, 2 for unusable
arguments.
)";
}

bool AsksForHelp(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--help") != args.end();
}

ProgramParse ParseProgramArgs(const std::vector<std::string>& args) {
  ProgramParse result;
  ProgramOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto [name, value] = SplitCommandLineWord(args[i]);
    if (name == "--help" && !value) {
      o.Help = true;
    } else if (name == "--driver") {
      if (o.Driver) {
        result.Error = "option --driver given twice";
        return result;
      }
      if (!value) {
        if (i + 1 >= args.size()) {
          result.Error = "option --driver needs a value: auto, ppdev, direct or simulator";
          return result;
        }
        value = args[++i];
      }
      const std::string lowered = AsciiLower(*value);
      if (std::find(kDrivers.begin(), kDrivers.end(), lowered) == kDrivers.end()) {
        result.Error = "unknown --driver \"" + *value + "\": auto, ppdev, direct or simulator";
        return result;
      }
      o.Driver = *value;
    } else {
      result.Error = "unknown argument \"" + args[i] + "\" (see --help)";
      return result;
    }
  }
  result.Options = o;
  return result;
}

}  // namespace zabs
