// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "common/NumberText.h"

namespace zabs {

namespace {

std::string SystemReason(const char* step, int error) {
  return std::string(step) + ": " + std::strerror(error);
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

FileWriteError::FileWriteError(const std::string& path, std::string reason)
    : std::runtime_error("Unable to write to " + path), path_(path), reason_(std::move(reason)) {}

std::string NotAFileReason(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a named pipe (FIFO)"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "not a file";
  return std::string("it is ") + kind + ", not a regular file; move it away or use another folder";
}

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

void ReplaceFileDurably(const std::string& shownPath, const std::string& content) {
  const FilePlace place = PlaceOf(shownPath);
  if (!place.brokenLink.empty()) throw FileWriteError(shownPath, place.brokenLink);
  const std::string& target = place.target;
  const std::string& folder = place.folder;

  struct stat old {};
  const bool hadFile = ::stat(target.c_str(), &old) == 0;
  if (hadFile) {
    if (!S_ISREG(old.st_mode)) throw FileWriteError(shownPath, NotAFileReason(old.st_mode));
    if (auto reason = WriteProtection(target, old)) throw FileWriteError(shownPath, *reason);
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
    throw FileWriteError(shownPath, SystemReason(("creating a temporary file in " + folder).c_str(), errno));
  }
  LockWhileWriting(fd);

  auto fail = [&](const char* step) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    throw FileWriteError(shownPath, SystemReason(step, error));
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
      throw FileWriteError(shownPath, SystemReason("flushing the folder", error));
    }
  }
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
