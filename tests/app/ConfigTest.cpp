// Tests of the settings: defaults, the file's attributes, where the file lies and relative paths.

#include "app/Config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/TempDir.h"

namespace {

// Checks how config gets its values from the extended attributes of a file, and how paths are
// derived from the program directory. The fixture makes a fresh file for each test; Set writes
// attributes to it and Read loads them into a new config. The path tests work on plain strings or
// on a temporary directory, where IsDirectory shows what was created.
bool IsDirectory(const std::string& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void ExpectDefaults(const config& settings)
{
  EXPECT_EQ(settings.databasePath, "./ladora.db");
  EXPECT_EQ(settings.csvExportPath, ".");
  EXPECT_EQ(settings.welcomeString1, "Willkommen");
  EXPECT_EQ(settings.welcomeString2, "bei der Marlinde");
  EXPECT_TRUE(settings.shutdownOnExit);
}

// A configuration file in a temporary directory; skips the test where the file system keeps
// no user extended attributes.
class ConfigFileTest : public testing::Test {
protected:
  void SetUp() override
  {
    file = dir.WriteFile("ConfigApp/Ladora.cfg", "contents are not used");
    // The probe attribute shows whether the file system accepts such attributes at all; a skip in
    // SetUp keeps the test body from running.
    if (!dir.SetAttribute("ConfigApp/Ladora.cfg", "probe", "x"))
      GTEST_SKIP() << "the file system of " << dir.Path() << " refuses user extended attributes";
  }

  void Set(const char* name, const std::string& value)
  {
    // A failed ASSERT leaves only this helper, so the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(dir.SetAttribute("ConfigApp/Ladora.cfg", name, value)) << name;
  }

  config Read()
  {
    // A new object for each call, so a value read earlier cannot pass for one read now.
    config settings;
    settings.ReadConfig(file.c_str());
    return settings;
  }

  TempDir dir;
  std::string file;
};

TEST(ConfigTest, DefaultsWithoutAFile)
{
  config settings;
  ExpectDefaults(settings);
  TempDir dir;
  settings.ReadConfig(dir.File("ConfigApp/Ladora.cfg").c_str());
  ExpectDefaults(settings);
  settings.ReadConfig("");
  ExpectDefaults(settings);
}

TEST_F(ConfigFileTest, ReadsAllFiveSettings)
{
  Set("databasePath", "/data/shop.db");
  Set("csvExportPath", "export");
  Set("welcomeString1", "Grüß Gott");
  Set("welcomeString2", "im Laden");
  Set("shutdownOnExit", "0");
  config settings = Read();
  EXPECT_EQ(settings.databasePath, "/data/shop.db");
  EXPECT_EQ(settings.csvExportPath, "export");
  EXPECT_EQ(settings.welcomeString1, "Grüß Gott");
  EXPECT_EQ(settings.welcomeString2, "im Laden");
  EXPECT_FALSE(settings.shutdownOnExit);
}

TEST_F(ConfigFileTest, AFileWithoutAttributesKeepsTheDefaults)
{
  ExpectDefaults(Read());
}

TEST_F(ConfigFileTest, AMissingAttributeKeepsThatDefault)
{
  // An empty attribute is still a value and replaces the default, whereas the missing ones leave
  // theirs.
  Set("welcomeString2", "");
  config settings = Read();
  EXPECT_EQ(settings.welcomeString1, "Willkommen");
  EXPECT_EQ(settings.welcomeString2, "");
  EXPECT_EQ(settings.databasePath, "./ladora.db");
  EXPECT_TRUE(settings.shutdownOnExit);
}

TEST_F(ConfigFileTest, ShutdownOnExitIsTrueExactlyForOne)
{
  struct Case {
    std::string text;
    bool expected;
  };
  // The last text needs its length of 9, one digit, the zero byte and seven letters, as a plain
  // literal would end at the zero.
  const Case cases[] = {
    {"1", true},          {"0", false},  {"true", false}, {"yes", false}, {"", false},
    {"1 ", false},        {"01", false}, {" 1", false},   {"2", false},
    {std::string("1\0ignored", 9), true},  // the value ends at its first zero byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    Set("shutdownOnExit", c.text);
    EXPECT_EQ(Read().shutdownOnExit, c.expected);
  }
}

TEST_F(ConfigFileTest, LongValuesAreCutTo255Bytes)
{
  std::string longValue;
  // The letters repeat every 26 characters, so the comparison also notices a wrong starting point;
  // the last one kept, at index 254, is 'u'.
  for (int i = 0; i < 300; i++)
    longValue += static_cast<char>('a' + i % 26);
  Set("welcomeString1", longValue);
  // Exactly at the limit: all 255 bytes must survive.
  Set("databasePath", std::string(255, 'd'));
  Set("csvExportPath", std::string("exp\0ort", 7));
  config settings = Read();
  EXPECT_EQ(settings.welcomeString1, BString(longValue.substr(0, 255)));
  EXPECT_EQ(settings.databasePath.Length(), 255);
  EXPECT_EQ(settings.csvExportPath, "exp");
}

TEST(ConfigPathTest, ConfigurationFileLiesInConfigAppBesideTheProgram)
{
  EXPECT_EQ(ConfigFilePath("/opt/till/"), "/opt/till/ConfigApp/Ladora.cfg");
  EXPECT_EQ(ConfigFilePath("/"), "/ConfigApp/Ladora.cfg");
}

TEST(ConfigPathTest, RelativeSettingsArePrefixedWithTheProgramDirectory)
{
  struct Case {
    const char* setting;
    const char* resolved;
  };
  // The directory is put in front as it stands, without tidying "./"; only a leading slash keeps a
  // setting unchanged, and an empty one gives the directory itself.
  const Case cases[] = {
    {"./ladora.db", "/opt/till/./ladora.db"},
    {".", "/opt/till/."},
    {"data/shop.db", "/opt/till/data/shop.db"},
    {"export", "/opt/till/export"},
    {"/data/shop.db", "/data/shop.db"},
    {"/", "/"},
    {"", "/opt/till/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolvePath("/opt/till/", c.setting), c.resolved) << c.setting;
}

TEST(ConfigPathTest, DirectoriesAreCreatedOneLevelDeep)
{
  TempDir dir;
  CreateParentDirectory((dir.File("data") + "/shop.db").c_str());
  EXPECT_TRUE(IsDirectory(dir.File("data")));
  CreateParentDirectory((dir.File("data") + "/shop.db").c_str());  // exists: nothing happens
  EXPECT_TRUE(IsDirectory(dir.File("data")));

  // Neither "a" nor "a/b" exists, so creating "a/b" fails and "a" must not appear as a side
  // effect.
  CreateParentDirectory((dir.File("a/b") + "/shop.db").c_str());
  EXPECT_FALSE(IsDirectory(dir.File("a")));

  CreateDirectory(dir.File("export").c_str());
  EXPECT_TRUE(IsDirectory(dir.File("export")));
  CreateDirectory(dir.File("x/y").c_str());
  EXPECT_FALSE(IsDirectory(dir.File("x")));

  // A plain file that already has the name is left in place.
  dir.WriteFile("taken", "a file");
  CreateDirectory(dir.File("taken").c_str());
  EXPECT_FALSE(IsDirectory(dir.File("taken")));

  CreateParentDirectory("ladora.db");  // no directory part
  CreateParentDirectory("/ladora.db");
}

TEST(ConfigPathTest, DefaultsResolveBesideTheProgram)
{
  TempDir dir;
  // ConfigFilePath and ResolvePath add no separator of their own, so the directory must end in a
  // slash.
  BString programDir = (dir.Path() + "/").c_str();
  config settings;
  settings.ReadConfig(ConfigFilePath(programDir));

  BString database = ResolvePath(programDir, settings.databasePath);
  EXPECT_EQ(database, programDir + "./ladora.db");
  CreateParentDirectory(database);
  BString exportDir = ResolvePath(programDir, settings.csvExportPath);
  EXPECT_EQ(exportDir, programDir + ".");
  // The default export path names the program directory itself, which already exists and must
  // still be there afterwards.
  CreateDirectory(exportDir);
  EXPECT_TRUE(IsDirectory(dir.Path()));
}

}  // namespace
