#include "settings/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "TempFolder.h"

namespace zabs {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

class IniFileTest : public ::testing::Test {
 protected:
  std::string Ini() const { return folder.File("test.ini"); }
  // Writes `before` to the file, sets one key and returns the file's bytes.
  std::string AfterWrite(const std::string& before, const char* section, const char* key,
                         const char* value) {
    WriteBytes(Ini(), before);
    IniFile file = IniFile::Load(Ini());
    file.WriteString(section, key, value);
    const std::string onDisk = ReadBytes(Ini());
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
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Zentavor ABS", "EL-Offset", "1.50"},
      {"ZENTAVOR ABS", "el-offset", "1.50"},
      {"zentavor abs", "El-Offset", "1.50"},
      {"Zentavor ABS", "Formula", "a=b = c"},      // the first "=" ends the key
      {"Zentavor ABS", "Empty", ""},               // present and empty is not missing
      {"Zentavor ABS", "Twice", "first"},          // the first occurrence counts
      {"Zentavor ABS", "Later", "in the repeated section"},
      {"Zentavor ABS", "Commented", std::nullopt},
      {"Zentavor ABS", "Hashed", std::nullopt},
      {"Zentavor ABS", "; Commented", std::nullopt},
      {"Zentavor ABS", "Only", std::nullopt},
      {"Zentavor ABS", "loose", std::nullopt},     // keys outside a section are nobody's
      {"Other", "Only", "other"},
      {"Missing", "Only", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file.ReadString(c.section, c.key), c.expected) << c.section << " / " << c.key;
  }
  EXPECT_TRUE(file.HasSection("OTHER"));
  EXPECT_FALSE(file.HasSection("Interface"));
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyWithoutProblem) {
  const IniFile file = IniFile::Load(folder.File("none.ini"));
  EXPECT_FALSE(file.Existed());
  EXPECT_EQ(file.ReadProblem(), "");
  EXPECT_EQ(file.ReadString("Zentavor ABS", "LPT-Port"), std::nullopt);
  // A folder on the way that is missing, or is a file, reads the same way.
  EXPECT_EQ(IniFile::Load(folder.File("no/such/folder/x.ini")).ReadProblem(), "");
  WriteBytes(folder.File("plain"), "x");
  EXPECT_EQ(IniFile::Load(folder.File("plain/x.ini")).ReadProblem(), "");
}

TEST_F(IniFileTest, WritesEditTheFileAsDescribed) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  const Case cases[] = {
      {"replace in place, other lines and spelling of others untouched",
       "; head\n[A]\nx = 1\nKey = old ; not a comment\ny=2\n[B]\nKey=b\n", "a", "KEY", "new",
       "; head\n[A]\nx = 1\nKEY=new\ny=2\n[B]\nKey=b\n"},
      {"replace only the first of two",
       "[A]\nk=1\nk=2\n", "A", "k", "3", "[A]\nk=3\nk=2\n"},
      {"append after the last setting, before blank lines and the next section's comment",
       "[A]\nx=1\n\n; about B\n[B]\ny=2\n", "A", "new", "v",
       "[A]\nx=1\nnew=v\n\n; about B\n[B]\ny=2\n"},
      {"append right after the header of an empty section",
       "[A]\n\n[B]\n", "A", "k", "v", "[A]\nk=v\n\n[B]\n"},
      {"append to the first of two sections of the same name",
       "[A]\nx=1\n[B]\n[a]\nz=3\n", "A", "k", "v", "[A]\nx=1\nk=v\n[B]\n[a]\nz=3\n"},
      {"key found in a repeated section is replaced there",
       "[A]\nx=1\n[a]\nk=old\n", "A", "k", "v", "[A]\nx=1\n[a]\nk=v\n"},
      {"missing section appended after a blank line",
       "[B]\ny=2\n", "Zentavor ABS", "k", "v", "[B]\ny=2\n\n[Zentavor ABS]\nk=v\n"},
      {"missing section after a last line without ending",
       "[B]\ny=2", "A", "k", "v", "[B]\ny=2\n\n[A]\nk=v\n"},
      {"append to a section whose last line has no ending",
       "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
      {"replace a last line without ending keeps it without",
       "[A]\nk=1", "A", "k", "2", "[A]\nk=2"},
      {"keys outside a section are not the section's",
       "k=loose\n[A]\n", "A", "k", "v", "k=loose\n[A]\nk=v\n"},
      {"empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
      {"CRLF file keeps CRLF for replaced and added lines",
       "[A]\r\nx=1\r\nk=1\r\n[B]\r\n", "A", "new", "v", "[A]\r\nx=1\r\nk=1\r\nnew=v\r\n[B]\r\n"},
      {"CRLF file, new section", "[B]\r\ny=2\r\n", "A", "k", "v",
       "[B]\r\ny=2\r\n\r\n[A]\r\nk=v\r\n"},
      {"mixed endings: each line keeps its own, new lines follow the first",
       "[A]\r\nx=1\nk=1\r\n", "A", "k", "2", "[A]\r\nx=1\nk=2\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AfterWrite(c.before, c.section, c.key, c.value), c.after) << c.name;
  }
}

TEST_F(IniFileTest, NewFileIsCreatedWithLfEndings) {
  IniFile file = IniFile::Load(Ini());
  file.WriteString("Zentavor ABS", "LPT-Port", "LPT1");
  file.WriteString("Zentavor ABS", "AZ-Puls/360", "360");
  EXPECT_EQ(ReadBytes(Ini()), "[Zentavor ABS]\nLPT-Port=LPT1\nAZ-Puls/360=360\n");
  EXPECT_TRUE(file.Existed());
}

TEST_F(IniFileTest, ByteOrderMarkCommentsLongLinesAndGarbageSurviveAWrite) {
  const std::string longLine = "; " + std::string(200000, 'x');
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
  const std::string expected = "\xEF\xBB\xBF[Zentavor ABS]\r\n" + longLine + "\r\n" + garbage +
                               "\r\n\r\n# note\r\nloose line\r\nAZ-Code=Gray\r\n" +
                               std::string("tail\x00end", 8) + "\r\nEL-Code=Gray\r\n";
  EXPECT_EQ(ReadBytes(Ini()), expected);
  EXPECT_EQ(IniFile::Load(Ini()).ReadString("zentavor abs", "el-code"), "Gray");
}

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
      EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
      EXPECT_EQ(e.Path(), path);
      EXPECT_NE(e.Reason(), "");
    }
    EXPECT_EQ(file.Text(), "") << "a failed write must not change the object";
    EXPECT_FALSE(file.Existed());
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"plain"});
  EXPECT_EQ(ReadBytes(folder.File("plain")), "a file, not a folder");
}

TEST_F(IniFileTest, UnreadableFileIsReportedAndNeverReplaced) {
  // A folder where the file should be: it exists but cannot be read as a file.
  std::filesystem::create_directory(Ini());
  WriteBytes(Ini() + "/inside", "keep");
  IniFile file = IniFile::Load(Ini());
  EXPECT_NE(file.ReadProblem().find(Ini()), std::string::npos) << file.ReadProblem();
  EXPECT_FALSE(file.Existed());
  EXPECT_THROW(file.WriteString("A", "k", "v"), IniWriteError);
  EXPECT_TRUE(std::filesystem::is_directory(Ini()));
  EXPECT_EQ(ReadBytes(Ini() + "/inside"), "keep");
}

TEST_F(IniFileTest, TextsThatWouldBreakTheLayoutAreRefusedBeforeWriting) {
  WriteBytes(Ini(), "[A]\nk=1\n");
  IniFile file = IniFile::Load(Ini());
  EXPECT_THROW(file.WriteString("A", "k", "two\nlines"), std::invalid_argument);
  EXPECT_THROW(file.WriteString("A", "k\r", "v"), std::invalid_argument);
  EXPECT_THROW(file.WriteString("A", "a=b", "v"), std::invalid_argument);
  EXPECT_THROW(file.WriteString("A", "[x]", "v"), std::invalid_argument);
  EXPECT_THROW(file.WriteString("A", ";k", "v"), std::invalid_argument);
  EXPECT_THROW(file.WriteString("A", " ", "v"), std::invalid_argument);
  EXPECT_THROW(file.WriteString("A]\n[B", "k", "v"), std::invalid_argument);
  EXPECT_EQ(ReadBytes(Ini()), "[A]\nk=1\n");
}

TEST_F(IniFileTest, WriteLeavesNoTemporaryFilesAndKeepsPermissions) {
  WriteBytes(Ini(), "[A]\nk=1\n");
  ASSERT_EQ(::chmod(Ini().c_str(), 0640), 0);
  IniFile file = IniFile::Load(Ini());
  for (int i = 0; i < 5; ++i) file.WriteString("A", "k", std::to_string(i));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"test.ini"});
  struct stat info {};
  ASSERT_EQ(::stat(Ini().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, WriteThroughASymbolicLinkUpdatesTheTargetAndKeepsTheLink) {
  std::filesystem::create_directory(folder.File("real"));
  WriteBytes(folder.File("real/settings.ini"), "[A]\nk=1\n");
  std::filesystem::create_symlink("real/settings.ini", Ini());
  IniFile file = IniFile::Load(Ini());
  file.WriteString("A", "k", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(Ini()));
  EXPECT_EQ(ReadBytes(folder.File("real/settings.ini")), "[A]\nk=2\n");
}

}  // namespace
}  // namespace zabs
