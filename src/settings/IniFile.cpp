// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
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

// What stands in a file's place when it is not a regular file, as a reason.
std::string NotAFileReason(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a named pipe (FIFO)"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "not a file";
  return std::string("it is ") + kind + ", not a regular file; move it away or use another folder";
}

// The reason for a symbolic link at `path` whose target cannot be reached.
std::string BrokenLinkReason(const std::string& path, int error) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  std::string what = "it is a symbolic link";
  if (n > 0) what += " to " + target.substr(0, static_cast<std::size_t>(n));
  if (error == ENOENT || error == ENOTDIR) {
    return what + ", which does not exist: " + std::strerror(error) +
           "; mount or create the target, or remove the link";
  }
  return what + " that cannot be followed: " + std::strerror(error);
}

// Where the file at `shownPath` really lies: the file itself, or the file its
// symbolic link points to. A link that cannot be followed gives its reason.
struct FilePlace {
  std::string target;
  std::string folder;
  std::string base;
  std::string brokenLink;  // empty, or why the link cannot be followed
};

FilePlace SplitPath(std::string target) {
  FilePlace place;
  const auto slash = target.rfind('/');
  place.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  place.base = slash == std::string::npos ? target : target.substr(slash + 1);
  place.target = std::move(target);
  return place;
}

FilePlace PlaceOf(const std::string& shownPath) {
  struct stat linkInfo {};
  if (::lstat(shownPath.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
    // Keep the user's link: write into the file it points to.
    if (char* resolved = ::realpath(shownPath.c_str(), nullptr)) {
      FilePlace place = SplitPath(resolved);
      std::free(resolved);
      return place;
    }
    const int error = errno;
    FilePlace place = SplitPath(shownPath);
    place.brokenLink = BrokenLinkReason(shownPath, error);
    return place;
  }
  return SplitPath(shownPath);
}

// Why this process must not replace the existing file `target`, or nothing. A file
// that this user may not write is left alone. Root may write any file; for root the
// file's own write bits decide, so a file that its owner made read-only for
// everybody (chmod a-w) stays as it is whoever runs the program.
std::optional<std::string> WriteProtection(const std::string& target, const struct stat& info) {
  constexpr const char* kFix = "; allow writing to it (for example chmod u+w) to save the settings";
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    const int error = errno;
    return SystemReason("the file may not be written", error) +
           (error == EACCES || error == EPERM ? kFix : "");
  }
  if (::geteuid() == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return SystemReason("the file is write-protected", EACCES) + kFix;
  }
  return std::nullopt;
}

// The lock a save holds on its temporary file while it writes it: an open file
// description lock, which belongs to the open file rather than to the process, so
// that no other open or close in the process can drop it, and which the system
// releases however the process ends.
void LockWhileWriting(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // Without lock support (some network file systems) the save goes on unlocked; the
  // clean-up then goes by the process id in the name.
  (void)::fcntl(fd, F_OFD_SETLK, &lock);
}

std::atomic<unsigned> temporaryCounter{0};

// Writes `content` to `path` through a temporary file in the same folder that is
// flushed and renamed over the old file; then the folder is flushed so the rename
// itself survives a power cut. `shownPath` is what the error message names.
void WriteFileAtomically(const std::string& shownPath, const std::string& content) {
  const FilePlace place = PlaceOf(shownPath);
  if (!place.brokenLink.empty()) throw IniWriteError(shownPath, place.brokenLink);
  const std::string& target = place.target;
  const std::string& folder = place.folder;

  struct stat old {};
  const bool hadFile = ::stat(target.c_str(), &old) == 0;
  if (hadFile) {
    if (!S_ISREG(old.st_mode)) throw IniWriteError(shownPath, NotAFileReason(old.st_mode));
    if (auto reason = WriteProtection(target, old)) throw IniWriteError(shownPath, *reason);
  }

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "/." + place.base + ".tmp-" + IntegerText(::getpid()) + "-" +
           IntegerText(++temporaryCounter);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    throw IniWriteError(shownPath, SystemReason(("creating a temporary file in " + folder).c_str(), errno));
  }
  LockWhileWriting(fd);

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
  // Closing ends the lock; the rename follows at once, and in between the process id
  // in the name keeps the file from the clean-up of other instances.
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

bool AllDigits(std::string_view text) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The process id in `name` when it is exactly ".<base>.tmp-<pid>-<n>", the name a
// save gives its temporary file.
std::optional<pid_t> TemporaryFilePid(std::string_view name, std::string_view base) {
  const std::string prefix = "." + std::string(base) + ".tmp-";
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  name.remove_prefix(prefix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view pid = name.substr(0, dash);
  if (!AllDigits(pid) || !AllDigits(name.substr(dash + 1))) return std::nullopt;
  const auto value = ParseIniInteger(pid);
  if (!value || *value <= 0) return std::nullopt;
  return static_cast<pid_t>(*value);
}

// True when a save holds its lock on the file at `path` now.
bool LockedBySave(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

// A save writes its temporary file in one go within seconds; a file unchanged for
// this long is not being written, whatever process now has the id in its name.
constexpr std::time_t kAbandonedAfterSeconds = 3600;

}  // namespace

IniWriteError::IniWriteError(const std::string& path, std::string reason)
    : std::runtime_error("Unable to write to " + path), path_(path), reason_(std::move(reason)) {}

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

  WriteFileAtomically(path_, JoinLines(bom_, lines));
  lines_ = std::move(lines);
  existed_ = true;
}

StaleFileCleanup RemoveStaleTemporaryFiles(const std::string& path) {
  StaleFileCleanup result;
  // The folder and name the saves use: beside the file a link points to, under that
  // file's name. (A link that cannot be followed is looked at as itself.)
  const FilePlace place = PlaceOf(path);

  DIR* dir = ::opendir(place.folder.c_str());
  if (dir == nullptr) {
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) {
      result.Problems.push_back("Unable to look for temporary files left in " + place.folder + ": " +
                                std::strerror(error));
    }
    return result;
  }
  std::vector<std::pair<std::string, pid_t>> candidates;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) {
        result.Problems.push_back("Unable to look for temporary files left in " + place.folder + ": " +
                                  std::strerror(errno));
      }
      break;
    }
    if (const auto pid = TemporaryFilePid(entry->d_name, place.base)) {
      candidates.emplace_back(place.folder + "/" + entry->d_name, *pid);
    }
  }
  ::closedir(dir);

  const std::time_t now = std::time(nullptr);
  for (const auto& [file, pid] : candidates) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (LockedBySave(file)) continue;
    // kill with signal 0 only asks whether the process exists (EPERM: it does, as
    // another user's).
    const bool writerRuns = ::kill(pid, 0) == 0 || errno == EPERM;
    const bool abandoned = now - info.st_mtime >= kAbandonedAfterSeconds;
    if (writerRuns && !abandoned) continue;
    if (::unlink(file.c_str()) == 0) {
      result.Removed.push_back(file);
    } else if (errno != ENOENT) {
      result.Problems.push_back("Unable to remove the temporary file " + file +
                                " that an interrupted save left: " + std::strerror(errno) +
                                "; it may be removed by hand");
    }
  }
  return result;
}

}  // namespace zabs
