#include "settings/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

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

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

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

std::string SystemReason(const char* step, int error) {
  return std::string(step) + ": " + std::strerror(error);
}

// Writes `content` to `path` through a temporary file in the same folder that is
// flushed and renamed over the old file; then the folder is flushed so the rename
// itself survives a power cut. `shownPath` is what the error message names.
void WriteFileAtomically(const std::string& shownPath, const std::string& content) {
  std::string target = shownPath;
  struct stat linkInfo {};
  if (::lstat(shownPath.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
    // Keep the user's link: write into the file it points to.
    if (char* resolved = ::realpath(shownPath.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }

  const auto slash = target.rfind('/');
  std::string folder = ".";
  if (slash != std::string::npos) folder = slash == 0 ? "/" : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  struct stat old {};
  const bool hadFile = ::stat(target.c_str(), &old) == 0;

  static unsigned counter = 0;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "/." + base + ".tmp-" + IntegerText(::getpid()) + "-" +
           IntegerText(++counter);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    throw IniWriteError(shownPath,
                        SystemReason(("creating a temporary file in " + folder).c_str(), errno));
  }

  auto fail = [&](const char* step) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    throw IniWriteError(shownPath, SystemReason(step, error));
  };

  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("writing the temporary file");
    }
    done += static_cast<std::size_t>(n);
  }
  if (hadFile) {
    // The new file takes the old one's permissions and, where allowed, its owner.
    if (::fchmod(fd, old.st_mode & 07777) != 0) fail("setting the permissions");
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only a privileged process may give a file away; otherwise it stays ours.
    }
  }
  if (::fsync(fd) != 0) fail("flushing the temporary file");
  const int fdToClose = fd;
  fd = -1;
  if (::close(fdToClose) != 0) fail("closing the temporary file");
  if (::rename(temp.c_str(), target.c_str()) != 0) fail("replacing the file");

  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    const int synced = ::fsync(dirFd);
    const int error = errno;
    ::close(dirFd);
    // Some file systems cannot flush a folder; the rename is then as durable as they allow.
    if (synced != 0 && error != EINVAL && error != ENOTSUP) {
      throw IniWriteError(shownPath, SystemReason("flushing the folder", error));
    }
  }
}

}  // namespace

IniWriteError::IniWriteError(const std::string& path, std::string reason)
    : std::runtime_error("Unable to write to " + path), path_(path), reason_(std::move(reason)) {}

IniFile IniFile::Load(const std::string& path) {
  IniFile file;
  file.path_ = path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) {
      file.readProblem_ = "Unable to read " + path + ": " + std::strerror(error);
    }
    return file;
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      file.readProblem_ = "Unable to read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return file;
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
    const auto lf = content.find('\n');
    Line line;
    if (lf == std::string_view::npos) {
      line.text = std::string(content);
      content = {};
    } else {
      const bool crlf = lf > 0 && content[lf - 1] == '\r';
      line.text = std::string(content.substr(0, crlf ? lf - 1 : lf));
      line.ending = crlf ? "\r\n" : "\n";
      content.remove_prefix(lf + 1);
    }
    lines_.push_back(std::move(line));
  }
}

std::string IniFile::NewLineEnding() const {
  for (const Line& line : lines_) {
    if (!line.ending.empty()) return line.ending;
  }
  return "\n";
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

std::optional<std::string> IniFile::ReadString(std::string_view section,
                                               std::string_view key) const {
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
  auto hasLineBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
  const std::string_view trimmedKey = Trim(key);
  if (trimmedKey.empty() || hasLineBreak(key) || key.find('=') != std::string_view::npos ||
      trimmedKey.front() == '[' || trimmedKey.front() == ';' || trimmedKey.front() == '#') {
    throw std::invalid_argument("INI key name not usable: " + std::string(key));
  }
  if (hasLineBreak(section) || section.find(']') != std::string_view::npos) {
    throw std::invalid_argument("INI section name not usable: " + std::string(section));
  }
  // A lone CR inside a value (it can come from the file itself) does not end a line
  // for this reader, so only LF is refused there.
  if (value.find('\n') != std::string_view::npos) {
    throw std::invalid_argument("INI value holds a line break");
  }
  if (!readProblem_.empty()) {
    // Replacing a file we could not read would lose every line we did not see.
    throw IniWriteError(path_, "the existing file could not be read");
  }

  const std::string ending = NewLineEnding();
  const std::string newText = std::string(key) + "=" + std::string(value);
  std::vector<Line> lines = lines_;

  // The first occurrence of the key in a section of that name, and that section's
  // header and the place after its last line that is neither blank nor a comment.
  std::optional<std::size_t> keyLine;
  std::optional<std::size_t> insertAt;
  bool inSection = false;
  int matchingSections = 0;
  for (std::size_t i = 0; i < lines.size() && !keyLine; ++i) {
    const LineInfo info = Classify(lines[i].text);
    if (info.kind == LineKind::Section) {
      inSection = SameName(info.name, section);
      if (inSection && ++matchingSections == 1) insertAt = i + 1;
    } else if (inSection) {
      if (info.kind == LineKind::Key && SameName(info.name, key)) {
        keyLine = i;
      } else if (matchingSections == 1 && info.kind != LineKind::Blank &&
                 info.kind != LineKind::Comment) {
        insertAt = i + 1;
      }
    }
  }

  if (keyLine) {
    lines[*keyLine].text = newText;
  } else {
    auto terminatePrevious = [&](std::size_t at) {
      if (at > 0 && lines[at - 1].ending.empty()) lines[at - 1].ending = ending;
    };
    if (insertAt) {
      terminatePrevious(*insertAt);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), Line{newText, ending});
    } else {
      terminatePrevious(lines.size());
      // A blank line keeps the new section apart from the text before it.
      if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(Line{"", ending});
      lines.push_back(Line{"[" + std::string(section) + "]", ending});
      lines.push_back(Line{newText, ending});
    }
  }

  WriteFileAtomically(path_, JoinLines(bom_, lines));
  lines_ = std::move(lines);
  existed_ = true;
}

}  // namespace zabs
