// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One word of a command line: "--name=value" gives the option's name and its value;
// any other word is a name alone (its value, if it takes one, is the next word).

#include <optional>
#include <string>

namespace zabs {

struct CommandLineWord {
  std::string Name;
  std::optional<std::string> Value;
};

inline CommandLineWord SplitCommandLineWord(const std::string& word) {
  if (const std::size_t eq = word.find('='); eq != std::string::npos && word.rfind("--", 0) == 0) {
    return {word.substr(0, eq), word.substr(eq + 1)};
  }
  return {word, std::nullopt};
}

}  // namespace zabs
