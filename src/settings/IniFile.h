// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The INI reader and writer behind the settings file.
//
// Layout: a line "[name]" opens a section; a line "key=value" inside a section is a
// setting. Section and key names are matched without regard to ASCII case. A value is
// the text after the first "=" without surrounding blanks, so values may contain "="
// but keys cannot. Lines starting with ";" or "#" are comments; lines before the first
// section, lines without "=" and anything else the reader does not understand are kept
// as they are and never matched. When a key appears more than once (in one section or
// in repeated sections of the same name), the first one in the file counts, for
// reading and for writing alike.
//
// Lines end in LF (Unix), CRLF (Windows) or a lone CR (old Macintosh files); a file
// may mix them. A CR is therefore never part of a value: "a\rb" is two lines.
//
// Writing rewrites the whole file at once, however many keys change, through
// ReplaceFileDurably (FileReplacement.h): a crash, a kill or a full disk leaves
// either the old file or the new one, and only a regular file this user may write
// is ever replaced. Every line the write does not concern stays byte for byte as it
// was, with its own line ending; a UTF-8 byte-order mark is kept. New lines take the
// ending most lines of the file have (on a tie, the one that comes first); a new file
// uses LF, the usual ending on Linux.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/FileReplacement.h"

namespace zabs {

// One setting to write: a key of a section and its value text.
struct IniEntry {
  std::string Key;
  std::string Value;
};

// A write of the settings file that did not reach the disk (FileReplacement.h).
using IniWriteError = FileWriteError;

class IniFile {
 public:
  // Reads the file at `path`. A missing file (or a folder on the way that does not
  // exist) is no error: the content is then empty and the first write creates it.
  // A file that exists but cannot be read gives empty content and a ReadProblem();
  // so do a symbolic link to a file that does not exist, and a folder, FIFO, device
  // or socket in the file's place (these are refused without being opened). Writes
  // into such a file are refused, so that it is never replaced by a file that lacks
  // its other lines.
  static IniFile Load(const std::string& path);

  const std::string& Path() const { return path_; }
  // True when the file existed and was read.
  bool Existed() const { return existed_; }
  // Empty, or a sentence naming the path and the reason for a failed read.
  const std::string& ReadProblem() const { return readProblem_; }

  // The value of `key` in `section`, or nothing when the section or the key is
  // missing. A key that is present with an empty value gives an empty text.
  std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;

  // Sets every key of `entries` in `section` and writes the file durably, in one
  // replacement, before it returns. Each key's line is replaced where it stands, or
  // a new line is added at the end of the section (after its last line that is
  // neither blank nor a comment), the new keys in the order given; a missing section
  // is added at the end of the file. A key given twice ends where its first mention
  // would put it, with the spelling and value of its last. The result is the same
  // as writing the entries one by one, only stored once.
  //
  // Throws IniWriteError when the file cannot be written; the file on disk and this
  // object then keep their old content. Names and values that would break the line
  // layout (CR or LF in a value or a name, "=" or a leading "[", ";" or "#" in a key,
  // "]" in a section name, an empty key) throw std::invalid_argument before anything
  // is written.
  void WriteStrings(std::string_view section, const std::vector<IniEntry>& entries);
  // WriteStrings with one entry.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // The whole file as the next write would store it.
  std::string Text() const;

 private:
  struct Line {
    std::string text;    // without its line ending
    std::string ending;  // "\n", "\r\n", "\r" or "" (last line without an ending)
  };

  IniFile() = default;
  void Parse(std::string_view content);
  std::string NewLineEnding() const;
  static std::string JoinLines(bool bom, const std::vector<Line>& lines);

  std::string path_;
  bool existed_ = false;
  std::string readProblem_;
  std::string readReason_;  // the reason part of readProblem_
  bool bom_ = false;
  std::vector<Line> lines_;
};

}  // namespace zabs
