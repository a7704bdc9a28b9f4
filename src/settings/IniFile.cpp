// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "common/AsciiLower.h"
#include "common/NumberText.h"

namespace zabs {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\v\f";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) { return SameIgnoringAsciiCase(a, b); }

enum class LineKind { Blank, Comment, Section, Key, Other };

struct LineInfo {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed
};

LineInfo Classify(std::string_view text) {
  LineInfo info;
  const std::string_view t = Trim(text);
  if (t.empty()) {
    info.kind = LineKind::Blank;
  } else if (t.front() == ';' || t.front() == '#') {
    info.kind = LineKind::Comment;
  } else if (t.front() == '[') {
    const auto close = t.find(']');
    if (close != std::string_view::npos) {
      info.kind = LineKind::Section;
      info.name = Trim(t.substr(1, close - 1));
    }
  } else {
    const auto eq = t.find('=');
    if (eq != std::string_view::npos) {
      info.kind = LineKind::Key;
      info.name = Trim(t.substr(0, eq));
      info.value = Trim(t.substr(eq + 1));
    }
  }
  return info;
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
  IniFile file;
  file.path_ = path;
  auto refuse = [&](std::string reason) {
    file.readProblem_ = "Unable to read " + path + ": " + reason;
    file.readReason_ = std::move(reason);
    return file;
  };

  // Look before opening: a FIFO would block the open, and a device may act on it.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) return refuse(std::strerror(error));
    struct stat linkInfo {};
    if (::lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
      return refuse(BrokenLinkReason(path, error));
    }
    return file;  // no file yet
  }
  if (!S_ISREG(info.st_mode)) return refuse(NotAFileReason(info.st_mode));

  // Something else may take the file's place between the look and the open: the open
  // does not wait, and what was opened is looked at once more.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return file;  // removed in the meantime
    return refuse(std::strerror(error));
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    ::close(fd);
    return refuse(S_ISREG(info.st_mode) ? std::strerror(error) : NotAFileReason(info.st_mode));
  }
  // A regular file: reads may wait for the disk as usual.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) {
    (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }

  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return refuse(std::strerror(error));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  file.existed_ = true;
  file.Parse(content);
  return file;
}

void IniFile::Parse(std::string_view content) {
  if (content.substr(0, kBom.size()) == kBom) {
    bom_ = true;
    content.remove_prefix(kBom.size());
  }
  while (!content.empty()) {
    const auto end = content.find_first_of("\r\n");
    Line line;
    if (end == std::string_view::npos) {
      line.text = std::string(content);
      content = {};
    } else {
      const bool crlf = content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n';
      const std::size_t endingSize = crlf ? 2 : 1;
      line.text = std::string(content.substr(0, end));
      line.ending = std::string(content.substr(end, endingSize));
      content.remove_prefix(end + endingSize);
    }
    lines_.push_back(std::move(line));
  }
}

std::string IniFile::NewLineEnding() const {
  // LF, CRLF, CR: how many lines end so, and where the first of them is.
  const std::string_view endings[] = {"\n", "\r\n", "\r"};
  std::size_t count[3] = {0, 0, 0};
  std::size_t first[3] = {lines_.size(), lines_.size(), lines_.size()};
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    for (std::size_t e = 0; e < 3; ++e) {
      if (lines_[i].ending == endings[e]) {
        if (count[e]++ == 0) first[e] = i;
      }
    }
  }
  std::size_t best = 0;
  for (std::size_t e = 1; e < 3; ++e) {
    if (count[e] > count[best] || (count[e] == count[best] && first[e] < first[best])) best = e;
  }
  return std::string(endings[best]);
}

std::string IniFile::JoinLines(bool bom, const std::vector<Line>& lines) {
  std::string text;
  if (bom) text.append(kBom);
  for (const Line& line : lines) {
    text += line.text;
    text += line.ending;
  }
  return text;
}

std::string IniFile::Text() const { return JoinLines(bom_, lines_); }

bool IniFile::HasSection(std::string_view section) const {
  for (const Line& line : lines_) {
    const LineInfo info = Classify(line.text);
    if (info.kind == LineKind::Section && SameName(info.name, section)) return true;
  }
  return false;
}

std::optional<std::string> IniFile::ReadString(std::string_view section, std::string_view key) const {
  bool inSection = false;
  for (const Line& line : lines_) {
    const LineInfo info = Classify(line.text);
    if (info.kind == LineKind::Section) {
      inSection = SameName(info.name, section);
    } else if (inSection && info.kind == LineKind::Key && SameName(info.name, key)) {
      return std::string(info.value);
    }
  }
  return std::nullopt;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  WriteStrings(section, {IniEntry{std::string(key), std::string(value)}});
}

void IniFile::WriteStrings(std::string_view section, const std::vector<IniEntry>& entries) {
  auto hasLineBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
  if (hasLineBreak(section) || section.find(']') != std::string_view::npos) {
    throw std::invalid_argument("INI section name not usable: " + std::string(section));
  }
  for (const IniEntry& entry : entries) {
    const std::string_view key = entry.Key;
    const std::string_view trimmedKey = Trim(key);
    if (trimmedKey.empty() || hasLineBreak(key) || key.find('=') != std::string_view::npos ||
        trimmedKey.front() == '[' || trimmedKey.front() == ';' || trimmedKey.front() == '#') {
      throw std::invalid_argument("INI key name not usable: " + entry.Key);
    }
    // A CR ends a line for the reader as an LF does, so either would split the value.
    if (hasLineBreak(entry.Value)) throw std::invalid_argument("INI value holds a line break");
  }
  if (!readProblem_.empty()) {
    // Replacing a file we could not read would lose every line we did not see.
    throw IniWriteError(path_, "the existing file could not be read: " + readReason_);
  }

  // The keys to set, each once: a key given again takes the earlier one's place.
  struct Change {
    const IniEntry* entry;
    std::optional<std::size_t> line;  // its first occurrence in a section of that name
  };
  std::vector<Change> changes;
  for (const IniEntry& entry : entries) {
    auto same = std::find_if(changes.begin(), changes.end(),
                             [&](const Change& c) { return SameName(c.entry->Key, entry.Key); });
    if (same == changes.end()) {
      changes.push_back({&entry, std::nullopt});
    } else {
      same->entry = &entry;
    }
  }

  // One pass finds every key's first occurrence in a section of that name, and the
  // first such section's header and the place after its last line that is neither
  // blank nor a comment, where keys not found yet are added.
  std::optional<std::size_t> insertAt;
  bool inSection = false;
  int matchingSections = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineInfo info = Classify(lines_[i].text);
    if (info.kind == LineKind::Section) {
      inSection = SameName(info.name, section);
      if (inSection && ++matchingSections == 1) insertAt = i + 1;
    } else if (inSection) {
      if (info.kind == LineKind::Key) {
        for (Change& change : changes) {
          if (!change.line && SameName(info.name, change.entry->Key)) change.line = i;
        }
      }
      if (matchingSections == 1 && info.kind != LineKind::Blank && info.kind != LineKind::Comment) {
        insertAt = i + 1;
      }
    }
  }

  const std::string ending = NewLineEnding();
  std::vector<Line> lines = lines_;
  std::vector<Line> added;
  for (const Change& change : changes) {
    std::string text = change.entry->Key + "=" + change.entry->Value;
    if (change.line) {
      lines[*change.line].text = std::move(text);
    } else {
      added.push_back(Line{std::move(text), ending});
    }
  }
  if (!added.empty()) {
    auto terminatePrevious = [&](std::size_t at) {
      if (at > 0 && lines[at - 1].ending.empty()) lines[at - 1].ending = ending;
    };
    if (insertAt) {
      terminatePrevious(*insertAt);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt),
                   std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    } else {
      terminatePrevious(lines.size());
      // A blank line keeps the new section apart from the text before it.
      if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(Line{"", ending});
      lines.push_back(Line{"[" + std::string(section) + "]", ending});
      lines.insert(lines.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    }
  }

  ReplaceFileDurably(path_, JoinLines(bom_, lines));
  lines_ = std::move(lines);
  existed_ = true;
}

}  // namespace zabs
