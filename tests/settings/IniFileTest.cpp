// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "common/NumberText.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Puts settings text on disk in a temporary folder, loads it, writes keys through the loaded
// object and checks what comes back. A write reaches the disk within its own call, so tests
// compare the file's bytes straight afterwards, mostly beside the object's own text or the
// exception thrown. The load and the write look at the path separately: several tests change
// permissions, links or the kind of node between the two. Failure tests expect the old state to
// survive on disk, in the folder's listing and, in some tests, in the object.
class IniFileTest : public ::testing::Test {
 protected:
  // Gives the path only and creates nothing, so a test that loads it without writing first starts
  // from a missing file.
  std::string Ini() const { return folder.File("test.ini"); }
  // Writes `before` to the file, sets one key and returns the file's bytes.
  std::string AfterWrite(const std::string& before, const char* section, const char* key, const char* value) {
    // The bytes must be there before the load, which takes the object's starting text from the
    // disk.
    WriteBytes(Ini(), before);
    IniFile file = IniFile::Load(Ini());
    file.WriteString(section, key, value);
    const std::string onDisk = ReadBytes(Ini());
    // This check does not end the call, so the caller still gets the bytes and makes its own
    // comparison.
    EXPECT_EQ(file.Text(), onDisk) << "object and file disagree";
    return onDisk;
  }

  TempFolder folder;
};

TEST_F(IniFileTest, ReadsNamesWithoutRegardToCaseAndTrimsValues) {
  WriteBytes(Ini(),
             "loose=outside any section\n"
             "[Zentavor ABS]\n"
             "  EL-Offset  =  1.50  \n"
             "Formula=a=b = c\n"
             "Empty=\n"
             "; Commented=1\n"
             "# Hashed=1\n"
             "no equals sign here\n"
             "Twice=first\n"
             "twice=second\n"
             "[Other]\n"
             "Only=other\n"
             "[zentavor abs]\n"
             "Later=in the repeated section\n");
  const IniFile file = IniFile::Load(Ini());
  EXPECT_TRUE(file.Existed());
  EXPECT_EQ(file.ReadProblem(), "");

  struct Case {
    const char* section;
    const char* key;
    // No value stands for a key that was not found, which an empty string could not tell from a
    // key written as "Empty=".
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Zentavor ABS", "EL-Offset", "1.50"},
      {"ZENTAVOR ABS", "el-offset", "1.50"},
      {"zentavor abs", "El-Offset", "1.50"},
      {"Zentavor ABS", "Formula", "a=b = c"},  // the first "=" ends the key
      {"Zentavor ABS", "Empty", ""},           // present and empty is not missing
      {"Zentavor ABS", "Twice", "first"},      // the first occurrence counts
      {"Zentavor ABS", "Later", "in the repeated section"},
      {"Zentavor ABS", "Commented", std::nullopt},
      {"Zentavor ABS", "Hashed", std::nullopt},
      {"Zentavor ABS", "; Commented", std::nullopt},
      {"Zentavor ABS", "Only", std::nullopt},
      {"Zentavor ABS", "loose", std::nullopt},  // keys outside a section are nobody's
      {"Other", "Only", "other"},
      {"Missing", "Only", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file.ReadString(c.section, c.key), c.expected) << c.section << " / " << c.key;
  }
  EXPECT_TRUE(file.HasSection("OTHER"));
  EXPECT_FALSE(file.HasSection("Interface"));
}

// CR, LF and CRLF may be mixed within one file. In "A=1\r\nB=2\nC=3\r" the lines end in three
// different ways, and B must read as "2" with no piece of an ending attached.
TEST_F(IniFileTest, EveryLineEndingEndsALine) {
  struct Case {
    const char* name;
    const char* text;
    const char* key;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"old Macintosh file", "[Zentavor ABS]\rAZ-Offset=3\rEL-Offset=4", "EL-Offset", "4"},
      {"old Macintosh file, first key", "[Zentavor ABS]\rAZ-Offset=3\r", "AZ-Offset", "3"},
      {"LF, CRLF and CR mixed", "[Zentavor ABS]\rA=1\r\nB=2\nC=3\r", "B", "2"},
      {"a CR in a line of an LF file", "[Zentavor ABS]\nA=x\rB=y\n", "A", "x"},
      {"... and the text after it is a line of its own", "[Zentavor ABS]\nA=x\rB=y\n", "B", "y"},
      {"CR CR LF", "[Zentavor ABS]\r\r\nA=1\r\r\n", "A", "1"},
      {"a section header in the middle of a CR line is a header", "[Other]\rA=0\r[Zentavor ABS]\rA=1\r", "A",
       "1"},
  };
  for (const Case& c : cases) {
    WriteBytes(Ini(), c.text);
    EXPECT_EQ(IniFile::Load(Ini()).ReadString("Zentavor ABS", c.key), c.expected) << c.name;
  }
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyWithoutProblem) {
  const IniFile file = IniFile::Load(folder.File("none.ini"));
  // Existed() is false for an unreadable file as well; only an empty ReadProblem() tells that the
  // file is simply not there yet.
  EXPECT_FALSE(file.Existed());
  EXPECT_EQ(file.ReadProblem(), "");
  EXPECT_EQ(file.ReadString("Zentavor ABS", "LPT-Port"), std::nullopt);
  // A folder on the way that is missing, or is a file, reads the same way.
  EXPECT_EQ(IniFile::Load(folder.File("no/such/folder/x.ini")).ReadProblem(), "");
  // With a plain file in the place of a folder the system reports a different error (ENOTDIR) than
  // for a missing name (ENOENT); both must count as a missing file.
  WriteBytes(folder.File("plain"), "x");
  EXPECT_EQ(IniFile::Load(folder.File("plain/x.ini")).ReadProblem(), "");
}

// A replaced line is written anew as key=value in the caller's spelling. "Key = old ; not a
// comment" set through KEY becomes "KEY=new": the text after the semicolon belongs to the old
// value and goes with it.
TEST_F(IniFileTest, WritesEditTheFileAsDescribed) {
  struct Case {
    const char* name;
    // A C string ends at its first NUL, so this table cannot hold files with such bytes; the test
    // with the byte-order mark builds its text with explicit lengths.
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  // Added lines take the ending that most lines have. "[A]\nx=1\r\ny=2\r\n" counts two CRLF
  // against one LF, so "new=v" ends in CRLF; "[A]\r\nx=1\n" is a tie of one each, and the CRLF
  // that comes first wins. A replaced line keeps the ending it had.
  const Case cases[] = {
      {"replace in place, other lines and spelling of others untouched",
       "; head\n[A]\nx = 1\nKey = old ; not a comment\ny=2\n[B]\nKey=b\n", "a", "KEY", "new",
       "; head\n[A]\nx = 1\nKEY=new\ny=2\n[B]\nKey=b\n"},
      {"replace only the first of two", "[A]\nk=1\nk=2\n", "A", "k", "3", "[A]\nk=3\nk=2\n"},
      {"append after the last setting, before blank lines and the next section's comment",
       "[A]\nx=1\n\n; about B\n[B]\ny=2\n", "A", "new", "v", "[A]\nx=1\nnew=v\n\n; about B\n[B]\ny=2\n"},
      {"append right after the header of an empty section", "[A]\n\n[B]\n", "A", "k", "v",
       "[A]\nk=v\n\n[B]\n"},
      {"append to the first of two sections of the same name", "[A]\nx=1\n[B]\n[a]\nz=3\n", "A", "k", "v",
       "[A]\nx=1\nk=v\n[B]\n[a]\nz=3\n"},
      {"key found in a repeated section is replaced there", "[A]\nx=1\n[a]\nk=old\n", "A", "k", "v",
       "[A]\nx=1\n[a]\nk=v\n"},
      {"missing section appended after a blank line", "[B]\ny=2\n", "Zentavor ABS", "k", "v",
       "[B]\ny=2\n\n[Zentavor ABS]\nk=v\n"},
      {"missing section after a last line without ending", "[B]\ny=2", "A", "k", "v",
       "[B]\ny=2\n\n[A]\nk=v\n"},
      {"append to a section whose last line has no ending", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
      {"replace a last line without ending keeps it without", "[A]\nk=1", "A", "k", "2", "[A]\nk=2"},
      {"keys outside a section are not the section's", "k=loose\n[A]\n", "A", "k", "v",
       "k=loose\n[A]\nk=v\n"},
      {"empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
      {"CRLF file keeps CRLF for replaced and added lines", "[A]\r\nx=1\r\nk=1\r\n[B]\r\n", "A", "new", "v",
       "[A]\r\nx=1\r\nk=1\r\nnew=v\r\n[B]\r\n"},
      {"CRLF file, new section", "[B]\r\ny=2\r\n", "A", "k", "v", "[B]\r\ny=2\r\n\r\n[A]\r\nk=v\r\n"},
      {"mixed endings: each line keeps its own, new lines follow the first", "[A]\r\nx=1\nk=1\r\n", "A", "k",
       "2", "[A]\r\nx=1\nk=2\r\n"},
      {"new lines take the ending most lines have, not the first line's", "[A]\nx=1\r\ny=2\r\n", "A", "new",
       "v", "[A]\nx=1\r\ny=2\r\nnew=v\r\n"},
      {"on a tie the ending that comes first", "[A]\r\nx=1\n", "A", "new", "v", "[A]\r\nx=1\nnew=v\r\n"},
      {"old Macintosh file: replaced and added lines end in CR", "[A]\rk=1\rx=2\r[B]\r", "A", "k", "3",
       "[A]\rk=3\rx=2\r[B]\r"},
      {"old Macintosh file, new key", "[A]\rx=2\r\r[B]\r", "A", "k", "v", "[A]\rx=2\rk=v\r\r[B]\r"},
      {"old Macintosh file, new section", "[B]\ry=2", "A", "k", "v", "[B]\ry=2\r\r[A]\rk=v\r"},
      {"a CR inside a line of an LF file ends the line; the rest stays as it was", "[A]\nk=a\rb=c\n", "A",
       "k", "new", "[A]\nk=new\rb=c\n"},
      {"CR CR LF (a doubly converted file) kept byte for byte", "[A]\r\r\nk=1\r\r\n", "A", "k", "2",
       "[A]\r\r\nk=2\r\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AfterWrite(c.before, c.section, c.key, c.value), c.after) << c.name;
  }
}

// The first write creates the file and its section, with no blank line above the header because
// nothing stands before it. The second goes through the same object without a new load, so the
// object must already know the section it just added.
TEST_F(IniFileTest, NewFileIsCreatedWithLfEndings) {
  IniFile file = IniFile::Load(Ini());
  file.WriteString("Zentavor ABS", "LPT-Port", "LPT1");
  file.WriteString("Zentavor ABS", "AZ-Puls/360", "360");
  EXPECT_EQ(ReadBytes(Ini()), "[Zentavor ABS]\nLPT-Port=LPT1\nAZ-Puls/360=360\n");
  // The load found no file; the successful save is what turns this to true.
  EXPECT_TRUE(file.Existed());
}

TEST_F(IniFileTest, ByteOrderMarkCommentsLongLinesAndGarbageSurviveAWrite) {
  // A comment line of 200002 bytes, which a reader with a line buffer of fixed size would cut or
  // split.
  const std::string longLine = "; " + std::string(200000, 'x');
  // The first byte is NUL, so without the explicit length the string would come out empty.
  const std::string garbage("\x00\x01\xff\xfe[\x80]=\x00\x7f\r", 12);
  const std::string before = "\xEF\xBB\xBF[Zentavor ABS]\r\n" + longLine + "\r\n" + garbage +
                             "\r\n\r\n# note\r\nloose line\r\nAZ-Code=Binary\r\n" +
                             std::string("tail\x00end", 8);
  WriteBytes(Ini(), before);
  IniFile file = IniFile::Load(Ini());
  // The byte-order mark does not hide the first section header.
  EXPECT_EQ(file.ReadString("Zentavor ABS", "AZ-Code"), "Binary");
  file.WriteString("Zentavor ABS", "AZ-Code", "Gray");
  file.WriteString("Zentavor ABS", "EL-Code", "Gray");
  // AZ-Code is replaced where it stands. EL-Code goes below the section's last line, although that
  // line is no setting, and the line first gets the ending it lacked. Both endings are CRLF, as
  // most lines have it; the single CR inside the garbage does not change that.
  const std::string expected = "\xEF\xBB\xBF[Zentavor ABS]\r\n" + longLine + "\r\n" + garbage +
                               "\r\n\r\n# note\r\nloose line\r\nAZ-Code=Gray\r\n" +
                               std::string("tail\x00end", 8) + "\r\nEL-Code=Gray\r\n";
  EXPECT_EQ(ReadBytes(Ini()), expected);
  // A fresh load shows that the new key can be found again from the disk alone, behind the long
  // line and the garbage.
  EXPECT_EQ(IniFile::Load(Ini()).ReadString("zentavor abs", "el-code"), "Gray");
}

// Neither path can be created, yet loading it is no error, as for any missing file. The failure
// shows up only at the write.
TEST_F(IniFileTest, FailedWriteNamesThePathAndChangesNothing) {
  WriteBytes(folder.File("plain"), "a file, not a folder");
  const std::string unwritable[] = {
      folder.File("missing-folder/ZentavorABS.ini"),
      folder.File("plain/ZentavorABS.ini"),  // root cannot get past a file either
  };
  for (const std::string& path : unwritable) {
    IniFile file = IniFile::Load(path);
    try {
      file.WriteString("Zentavor ABS", "LPT-Port", "LPT1");
      ADD_FAILURE() << "no error for " << path;
    } catch (const IniWriteError& e) {
      // The message holds only the path; the cause is kept apart in Reason().
      EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
      EXPECT_EQ(e.Path(), path);
      EXPECT_NE(e.Reason(), "");
    }
    // The object takes over an edit only once the save has succeeded. Otherwise it would show a
    // value that is not on disk.
    EXPECT_EQ(file.Text(), "") << "a failed write must not change the object";
    EXPECT_FALSE(file.Existed());
  }
  // The listing also shows that the missing folder was not created and no temporary file stayed
  // behind.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"plain"});
  EXPECT_EQ(ReadBytes(folder.File("plain")), "a file, not a folder");
}

TEST_F(IniFileTest, UnreadableFileIsReportedAndNeverReplaced) {
  // A folder where the file should be: it exists but cannot be read as a file.
  std::filesystem::create_directory(Ini());
  // Content inside the folder would reveal that a save had removed or emptied it.
  WriteBytes(Ini() + "/inside", "keep");
  IniFile file = IniFile::Load(Ini());
  EXPECT_NE(file.ReadProblem().find(Ini()), std::string::npos) << file.ReadProblem();
  EXPECT_FALSE(file.Existed());
  // A missing file may be created by a write, an unreadable one may not: saving the object's text
  // over it would lose whatever stands there.
  EXPECT_THROW(file.WriteString("A", "k", "v"), IniWriteError);
  EXPECT_TRUE(std::filesystem::is_directory(Ini()));
  EXPECT_EQ(ReadBytes(Ini() + "/inside"), "keep");
}

// Each refused text would read back as something other than what was given. These are errors of
// the caller, so they throw invalid_argument and not the IniWriteError of a failed save.
TEST_F(IniFileTest, TextsThatWouldBreakTheLayoutAreRefusedBeforeWriting) {
  WriteBytes(Ini(), "[A]\nk=1\n");
  IniFile file = IniFile::Load(Ini());
  EXPECT_THROW(file.WriteString("A", "k", "two\nlines"), std::invalid_argument);
  EXPECT_THROW(file.WriteString("A", "k", "two\rlines"), std::invalid_argument);
  // One unusable entry refuses the whole batch, wherever it stands.
  EXPECT_THROW(file.WriteStrings("A", {{"k", "2"}, {"x", "3"}, {"a=b", "v"}}), std::invalid_argument);
  EXPECT_THROW(file.WriteString("A", "k\r", "v"), std::invalid_argument);
  // Written out, this would be "a=b=v", which reads back as key "a" with the value "b=v".
  EXPECT_THROW(file.WriteString("A", "a=b", "v"), std::invalid_argument);
  // The line would begin like a section header.
  EXPECT_THROW(file.WriteString("A", "[x]", "v"), std::invalid_argument);
  // The line would count as a comment, so the key could not be read back.
  EXPECT_THROW(file.WriteString("A", ";k", "v"), std::invalid_argument);
  // Names are trimmed when read, so a key of blanks would be left with no name.
  EXPECT_THROW(file.WriteString("A", " ", "v"), std::invalid_argument);
  // The line break would turn one header into two, [A] and [B], and the key would end up in the
  // second.
  EXPECT_THROW(file.WriteString("A]\n[B", "k", "v"), std::invalid_argument);
  EXPECT_EQ(ReadBytes(Ini()), "[A]\nk=1\n");
}

// A save puts a new file in the old one's place, so the permissions have to be carried over to it.
TEST_F(IniFileTest, WriteLeavesNoTemporaryFilesAndKeepsPermissions) {
  WriteBytes(Ini(), "[A]\nk=1\n");
  ASSERT_EQ(::chmod(Ini().c_str(), 0640), 0);
  IniFile file = IniFile::Load(Ini());
  // Five saves in a row, so that a temporary file left by one of them shows up in the listing.
  for (int i = 0; i < 5; ++i) file.WriteString("A", "k", std::to_string(i));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"test.ini"});
  struct stat info {};
  ASSERT_EQ(::stat(Ini().c_str(), &info), 0);
  // The mask cuts the file type out of st_mode and leaves the permission bits with setuid, setgid
  // and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, WriteThroughASymbolicLinkUpdatesTheTargetAndKeepsTheLink) {
  std::filesystem::create_directory(folder.File("real"));
  WriteBytes(folder.File("real/settings.ini"), "[A]\nk=1\n");
  // A relative target counts from the folder that holds the link, not from the working directory.
  std::filesystem::create_symlink("real/settings.ini", Ini());
  IniFile file = IniFile::Load(Ini());
  file.WriteString("A", "k", "2");
  // A rename onto the link's own path would put a plain file in its place and leave the target
  // with its old text, so the save has to work on the target.
  EXPECT_TRUE(std::filesystem::is_symlink(Ini()));
  EXPECT_EQ(ReadBytes(folder.File("real/settings.ini")), "[A]\nk=2\n");
}

// The single writes supply the expected text. For "[A]\nz=0\n" with k=1, z=2, K=3 they append k=1,
// replace z, then replace k in the new spelling, giving "[A]\nz=2\nK=3\n"; the batch must arrive
// at the same in one save.
TEST_F(IniFileTest, ABatchGivesTheSameFileAsOneWriteAfterTheOther) {
  struct Case {
    const char* name;
    const char* before;
    std::vector<IniEntry> entries;
  };
  const Case cases[] = {
      {"found and missing keys mixed", "; c\n[A]\nb=1\n\n[B]\na=x\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"missing section", "[B]\nk=1", {{"x", "1"}, {"y", "2"}}},
      {"empty file", "", {{"x", "1"}, {"y", "2"}}},
      {"a key given twice, in another spelling", "[A]\nz=0\n", {{"k", "1"}, {"z", "2"}, {"K", "3"}}},
      {"a present key given twice", "[A]\nk=0\nz=0\n", {{"K", "1"}, {"z", "2"}, {"k", "3"}}},
      {"repeated sections and repeated keys",
       "[A]\nk=1\n[B]\n[a]\nk=2\nm=3\n",
       {{"m", "x"}, {"k", "y"}, {"n", "z"}}},
      {"last line without ending inside the section", "[A]\r\nk=1", {{"n", "2"}, {"k", "3"}}},
      {"no entries", "[A]\nk=1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Ini(), c.before);
    IniFile oneByOne = IniFile::Load(Ini());
    // With no entries nothing is written here, so the expected text is the loaded one: an empty
    // batch may not even add the missing last line ending.
    for (const IniEntry& e : c.entries) oneByOne.WriteString("A", e.Key, e.Value);
    const std::string expected = oneByOne.Text();

    // The single writes have changed the file, so the batch needs the starting text put back.
    WriteBytes(Ini(), c.before);
    IniFile batch = IniFile::Load(Ini());
    batch.WriteStrings("A", c.entries);
    EXPECT_EQ(ReadBytes(Ini()), expected);
    EXPECT_EQ(batch.Text(), expected);
  }
}

TEST_F(IniFileTest, FailedBatchChangesNeitherTheFileNorTheObject) {
  const std::string before = "[A]\nk=1\n";
  WriteBytes(Ini(), before);
  IniFile file = IniFile::Load(Ini());
  // Protected only after the load, so the object holds good text that the failed batch could
  // spoil. One entry would replace a line and the other add one; neither may remain.
  ASSERT_EQ(::chmod(Ini().c_str(), 0444), 0);
  EXPECT_THROW(file.WriteStrings("A", {{"k", "2"}, {"n", "3"}}), IniWriteError);
  EXPECT_EQ(file.Text(), before);
  EXPECT_EQ(ReadBytes(Ini()), before);
}

// A file the user made read-only is left as it is, by every user: for root, who may
// write anything, the file's write bits decide.
TEST_F(IniFileTest, WriteProtectedFileIsNotReplaced) {
  struct Case {
    mode_t mode;
    bool refused;
  };
  // The refused modes have no write bit at all; each accepted one has at least the owner's.
  const Case cases[] = {{0444, true},  {0400, true},  {0555, true},
                        {0644, false}, {0600, false}, {0666, false}};
  for (const Case& c : cases) {
    // The trace prints the mode in decimal: 0444 appears as 292.
    SCOPED_TRACE(c.mode);
    const std::string before = "; keep\n[A]\nk=1\n";
    // The last round may have left a read-only file, which an ordinary user could not open for
    // writing. Deleting it needs write permission on the folder only. In the first round there is
    // nothing to remove, which is no error.
    std::filesystem::remove(Ini());
    WriteBytes(Ini(), before);
    ASSERT_EQ(::chmod(Ini().c_str(), c.mode), 0);
    IniFile file = IniFile::Load(Ini());
    try {
      file.WriteString("A", "k", "2");
      EXPECT_FALSE(c.refused) << "no error";
      EXPECT_EQ(ReadBytes(Ini()), "; keep\n[A]\nk=2\n");
    } catch (const IniWriteError& e) {
      EXPECT_TRUE(c.refused) << e.Reason();
      EXPECT_STREQ(e.what(), ("Unable to write to " + Ini()).c_str());
      // Root gets no such error from the system when it writes, so the save has to look at the
      // mode itself and report the same reason.
      EXPECT_NE(e.Reason().find(std::strerror(EACCES)), std::string::npos) << e.Reason();
      EXPECT_NE(e.Reason().find("chmod u+w"), std::string::npos) << e.Reason();
      EXPECT_EQ(ReadBytes(Ini()), before);
    }
    struct stat info {};
    ASSERT_EQ(::stat(Ini().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode) << "the file keeps its permissions";
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"test.ini"});
  }
}

// Another user's file in a folder everyone may write: the rename would succeed, but
// the file is not this user's to replace. Needs root to act as another user.
TEST_F(IniFileTest, AnotherUsersFileIsNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to another user";
  const std::string before = "[A]\nk=1\n";
  WriteBytes(Ini(), before);
  ASSERT_EQ(::chmod(Ini().c_str(), 0644), 0);
  // The other user may now create and rename files in the folder, so only the file itself can be
  // the ground for a refusal.
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  // Root's ids cannot be taken back once dropped, so a child process gives them up and the test
  // process keeps them.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on each path below. Returning from here would make it carry on
  // as a second copy of the test program.
  if (child == 0) {
    // The group has to go first: once the user id is dropped, the process may no longer change its
    // group.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    IniFile file = IniFile::Load(Ini());
    try {
      file.WriteString("A", "k", "2");
    } catch (const IniWriteError& e) {
      ::_exit(e.Reason().find(std::strerror(EACCES)) != std::string::npos ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code to read, so this comes before the code is looked
  // at.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: other reason, 3: no user switch";
  EXPECT_EQ(ReadBytes(Ini()), before);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"test.ini"});
}

// A link whose file is missing (a folder on a drive that is not mounted, say) is
// reported at the load and at a save, also when the file went after the load; the
// link stays, and no file is made where it points.
TEST_F(IniFileTest, DanglingSymbolicLinkIsReportedAndKept) {
  std::filesystem::create_directory(folder.File("real"));
  // In the first case only the file is missing, in the second its folder as well.
  const std::string targets[] = {"real/gone.ini", "no-such-folder/gone.ini"};
  for (const std::string& target : targets) {
    for (const bool afterLoad : {false, true}) {
      SCOPED_TRACE(target + (afterLoad ? ", gone after the load" : ""));
      // This removes the link itself, not the file it points to.
      std::filesystem::remove(Ini());
      std::filesystem::create_symlink(target, Ini());
      if (afterLoad) {
        // Without its folder the target cannot be written, so there is nothing that could vanish
        // after the load.
        if (target.starts_with("no-such-folder")) continue;
        WriteBytes(folder.File(target), "[A]\nk=1\n");
      }
      IniFile file = IniFile::Load(Ini());
      if (afterLoad) {
        EXPECT_EQ(file.ReadProblem(), "");
        // The object now holds good text while its link leads nowhere, so the write has to check
        // the link again and cannot rely on the load.
        std::filesystem::remove(folder.File(target));
      } else {
        EXPECT_FALSE(file.Existed());
        EXPECT_NE(file.ReadProblem().find(Ini()), std::string::npos) << file.ReadProblem();
        EXPECT_NE(file.ReadProblem().find(target), std::string::npos) << file.ReadProblem();
      }
      try {
        file.WriteString("A", "k", "v");
        ADD_FAILURE() << "no error";
      } catch (const IniWriteError& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + Ini()).c_str());
        // The reason quotes the target as the link stores it, for example "symbolic link to
        // real/gone.ini".
        EXPECT_NE(e.Reason().find("symbolic link to " + target), std::string::npos) << e.Reason();
      }
      EXPECT_TRUE(std::filesystem::is_symlink(Ini()));
      EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"real", "test.ini"}));
      // The listing above covers only the test's folder; this shows that neither a settings file
      // nor a temporary one was made beside the target.
      EXPECT_TRUE(std::filesystem::is_empty(folder.File("real")));
    }
  }
}

// A named pipe, a folder or a device in the file's place: the load says so at once
// (a pipe without a writer would block an open for ever), and no save replaces it,
// also when it took the file's place after the load. A bound on the whole test turns
// a blocked open into a failure instead of a hang. The device is a node of its own
// in the test's folder (like /dev/null), never a link to a real one: a save that
// wrongly replaced it must not touch the system.
TEST_F(IniFileTest, PipeFolderOrDeviceInTheFilesPlaceIsRefusedAtOnce) {
  struct Case {
    const char* kind;
    std::function<bool(const std::string&)> make;  // false: cannot be made here
    const char* said;
  };
  const Case cases[] = {
      {"named pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "named pipe"},
      {"folder", [](const std::string& p) { return std::filesystem::create_directory(p); }, "folder"},
      {"device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       "character device"},
  };
  // The alarm's default action ends the process after 120 seconds. The destructor switches it off
  // on every way out of the test, a failed ASSERT included, so that it cannot strike a later test.
  struct Bound {
    Bound() { ::alarm(120); }
    ~Bound() { ::alarm(0); }
  } bound;
  for (const Case& c : cases) {
    for (const bool afterLoad : {false, true}) {
      SCOPED_TRACE(std::string(c.kind) + (afterLoad ? ", after the load" : ", at the load"));
      std::filesystem::remove_all(Ini());
      if (afterLoad) WriteBytes(Ini(), "[A]\nk=1\n");
      // In the first round this finds no file; the object is loaded again below, once the pipe,
      // folder or device stands there.
      IniFile file = IniFile::Load(Ini());
      if (afterLoad) {
        EXPECT_EQ(file.ReadProblem(), "");
        std::filesystem::remove(Ini());
      }
      if (!c.make(Ini())) {
        // Making device nodes needs a privilege that not every test run has.
        ASSERT_EQ(std::string(c.kind), "device") << std::strerror(errno);
        continue;
      }
      if (!afterLoad) {
        file = IniFile::Load(Ini());
        EXPECT_FALSE(file.Existed());
        EXPECT_NE(file.ReadProblem().find(Ini()), std::string::npos) << file.ReadProblem();
        EXPECT_NE(file.ReadProblem().find(c.said), std::string::npos) << file.ReadProblem();
      }
      try {
        // In the second round the object was loaded from a good file, so the refusal has to come
        // from a look at the path during the save.
        file.WriteString("A", "k", "2");
        ADD_FAILURE() << "no error";
      } catch (const IniWriteError& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + Ini()).c_str());
        EXPECT_NE(e.Reason().find(c.said), std::string::npos) << e.Reason();
      }
      // Asks about the node itself without following a link or opening it, which could block on a
      // pipe.
      const auto status = std::filesystem::symlink_status(Ini()).type();
      EXPECT_NE(status, std::filesystem::file_type::regular) << "replaced by a file";
      EXPECT_EQ(folder.Entries(), std::vector<std::string>{"test.ini"});
    }
  }
}

}  // namespace
}  // namespace zabs
