// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Durable replacement of a whole file, as the settings file is saved, and the
// clean-up of the temporary files that interrupted saves left behind.
//
// The new text goes to a temporary file ".<name>.tmp-<pid>-<n>" in the same folder,
// which is flushed to the disk and renamed over the old file, and the folder is
// flushed too. A crash, a kill or a full disk therefore leaves either the old file or
// the new one, never a mix. A symbolic link is kept: the file it points to is
// replaced. The file is only ever replaced when it is a regular file this user may
// write: a write-protected file, a dangling symbolic link, and a folder, named pipe
// (FIFO), device or socket in the file's place are refused with the reason, and never
// opened for reading or writing (so a FIFO cannot block the program).

#include <sys/types.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zabs {

// A write that did not reach the disk. what() is exactly "Unable to write to " and
// the path the file was opened with; Reason() tells the step and the system's error.
class FileWriteError : public std::runtime_error {
 public:
  FileWriteError(const std::string& path, std::string reason);
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// Replaces the file at `path` (or the file its symbolic link points to) with
// `content`, durably, before it returns; a new file takes the default permissions,
// a replaced one keeps its permissions and, where allowed, its owner. Throws
// FileWriteError, naming `path`, when the file cannot be written; the file on disk
// is then as it was and no temporary file stays.
void ReplaceFileDurably(const std::string& path, const std::string& content);

// The reasons a read of the file gives too: what stands in the file's place when
// it is not a regular file (`mode` as stat gives it), and why a symbolic link at
// `path` cannot be followed (`error` as stat set it).
std::string NotAFileReason(mode_t mode);
std::string BrokenLinkReason(const std::string& path, int error);

// What RemoveStaleTemporaryFiles did.
struct StaleFileCleanup {
  std::vector<std::string> Removed;   // paths of the files removed
  std::vector<std::string> Problems;  // sentences: path, system's reason, the fix
};

// Removes the temporary files that saves of the file at `path` left behind when they
// were killed or lost their power: files named exactly ".<name>.tmp-<pid>-<n>" in
// the folder the file is saved in (the folder of the file a symbolic link points
// to), where <name> is that file's name. Nothing else is touched: no other name, no
// folder, link or other kind of file, nothing in other folders.
//
// A temporary file may belong to a save that is running right now in another
// instance of the program; it is kept while
//   - a save holds its lock on it (where the file system keeps locks, this is seen
//     also from other containers and, on a network file system, other machines), or
//   - the process <pid> runs on this machine (a save that could take no lock, and
//     the instants before a save takes its lock and after it gives it up to rename
//     the file), unless the file is unchanged for an hour: a save writes its file in
//     one go, so by then the pid belongs to another process.
// A missing folder is no problem; a folder that cannot be read and a file that
// cannot be removed are.
StaleFileCleanup RemoveStaleTemporaryFiles(const std::string& path);

}  // namespace zabs
