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
// Writing one key rewrites the whole file at once: the new text goes to a temporary
// file in the same folder, which is flushed to the disk and renamed over the old file,
// and the folder is flushed too. A crash or a full disk therefore leaves either the
// old file or the new one, never a mix. Every line the write does not concern stays
// byte for byte as it was, with its own line ending; a UTF-8 byte-order mark is kept.
// New lines take the line ending of the file's first line (CRLF or LF); a new file
// uses LF, the usual ending on Linux.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zabs {

// A write that did not reach the disk. what() is exactly "Unable to write to " and
// the path the file was opened with; Reason() tells the step and the system's error.
class IniWriteError : public std::runtime_error {
 public:
  IniWriteError(const std::string& path, std::string reason);
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

class IniFile {
 public:
  // Reads the file at `path`. A missing file (or a folder on the way that does not
  // exist) is no error: the content is then empty and the first write creates it.
  // A file that exists but cannot be read gives empty content and a ReadProblem();
  // writes into such a file are refused, so that it is never replaced by a file that
  // lacks its other lines.
  static IniFile Load(const std::string& path);

  const std::string& Path() const { return path_; }
  // True when the file existed and was read.
  bool Existed() const { return existed_; }
  // Empty, or a sentence naming the path and the system's reason for a failed read.
  const std::string& ReadProblem() const { return readProblem_; }

  // The value of `key` in `section`, or nothing when the section or the key is
  // missing. A key that is present with an empty value gives an empty text.
  std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;

  // Sets `key` in `section` to `value` and writes the file durably before it returns.
  // The key's line is replaced where it stands, or a new line is added at the end of
  // the section (after its last line that is neither blank nor a comment); a missing
  // section is added at the end of the file. Throws IniWriteError when the file
  // cannot be written; the file on disk and this object then keep their old content.
  // Names and values that would break the line layout (a line feed in a value, CR or
  // LF in a name, "=" or a leading "[", ";" or "#" in a key, "]" in a section name,
  // an empty key) throw
  // std::invalid_argument before anything is written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // The whole file as the next write would store it.
  std::string Text() const;

 private:
  struct Line {
    std::string text;    // without its line ending
    std::string ending;  // "\n", "\r\n" or "" (last line without an ending)
  };

  IniFile() = default;
  void Parse(std::string_view content);
  std::string NewLineEnding() const;
  static std::string JoinLines(bool bom, const std::vector<Line>& lines);

  std::string path_;
  bool existed_ = false;
  std::string readProblem_;
  bool bom_ = false;
  std::vector<Line> lines_;
};

}  // namespace zabs
