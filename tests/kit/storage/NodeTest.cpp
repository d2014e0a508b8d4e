// Tests of nodes: reading and writing extended attributes, as the configuration file holds them.

#include <gtest/gtest.h>

#include <string>

#include "kit/app/AppDefs.h"
#include "kit/storage/File.h"
#include "kit/storage/Node.h"
#include "tests/support/TempDir.h"

namespace {

// The configuration is read from user extended attributes of a real file.
class NodeAttributeTest : public ::testing::Test {
protected:
  // Attributes depend on the file system, so one is written as a trial and the test is skipped if
  // that fails. The probe attribute stays on the file, and a later test relies on it.
  void SetUp() override
  {
    fPath = fDir.WriteFile("ConfigApp/Ladora.cfg", "");
    if (!fDir.SetAttribute("ConfigApp/Ladora.cfg", "probe", "1"))
      GTEST_SKIP() << "the file system here keeps no user extended attributes";
  }

  // Gives just the bytes that were read, or an empty string on an error. An empty value and a
  // failure look alike in the text, so a caller that must tell them apart passes result: 0 or more
  // is a count, below 0 an error.
  std::string Read(const BNode& node, const char* name, size_t length, off_t offset = 0, ssize_t* result = nullptr)
  {
    std::string buffer(length, '\0');
    ssize_t read = node.ReadAttr(name, B_STRING_TYPE, offset, buffer.data(), length);
    if (result)
      *result = read;
    return read < 0 ? std::string() : buffer.substr(0, static_cast<size_t>(read));
  }

  TempDir fDir;
  std::string fPath;
};

TEST_F(NodeAttributeTest, ReadsTheSettingsOfAConfigurationFile)
{
  const struct {
    const char* name;
    std::string value;
  } settings[] = {{"databasePath", "/data/shop.db"}, {"csvExportPath", "export"}, {"welcomeString1", "Willkommen"},
                  {"welcomeString2", "bei der Marlinde"}, {"shutdownOnExit", "0"}};
  // Written through the scratch directory, not through BNode, so the reading is tested apart from
  // the kit's own writing. The values carry no terminating zero: "export" has to read back as
  // exactly 6 bytes.
  for (const auto& s : settings)
    ASSERT_TRUE(fDir.SetAttribute("ConfigApp/Ladora.cfg", s.name, s.value));
  BFile file(fPath.c_str(), B_READ_ONLY);
  ASSERT_EQ(file.InitCheck(), B_OK);
  for (const auto& s : settings) {
    ssize_t result = 0;
    EXPECT_EQ(Read(file, s.name, 255, 0, &result), s.value) << s.name;
    EXPECT_EQ(result, static_cast<ssize_t>(s.value.size())) << s.name;
  }
}

TEST_F(NodeAttributeTest, ReadsAtMostTheBufferEvenWhenTheValueIsLonger)
{
  std::string longValue(300, 'x');
  // A repeating alphabet makes a wrong offset visible: position 295 is 295 % 26 = 9, a "j", so the
  // last five bytes are "jklmn". A run of one letter would hide such a mistake.
  for (size_t i = 0; i < longValue.size(); i++)
    longValue[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(fDir.SetAttribute("ConfigApp/Ladora.cfg", "welcomeString1", longValue));
  BNode node(fPath.c_str());
  ASSERT_EQ(node.InitCheck(), B_OK);
  ssize_t result = 0;
  EXPECT_EQ(Read(node, "welcomeString1", 255, 0, &result), longValue.substr(0, 255));
  EXPECT_EQ(result, 255);
  EXPECT_EQ(Read(node, "welcomeString1", 1000), longValue);
  EXPECT_EQ(Read(node, "welcomeString1", 10, 295), longValue.substr(295));
  // Reading past the end of the 300 bytes is no error but a count of 0, as at the end of a file.
  EXPECT_EQ(Read(node, "welcomeString1", 10, 400, &result), "");
  EXPECT_EQ(result, 0);
}

TEST_F(NodeAttributeTest, AMissingAttributeOrFileIsANegativeResult)
{
  BNode node(fPath.c_str());
  ssize_t result = 0;
  Read(node, "databasePath", 255, 0, &result);
  EXPECT_EQ(result, B_ENTRY_NOT_FOUND);

  BNode missing(fDir.File("ConfigApp/None.cfg").c_str());
  EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
  Read(missing, "databasePath", 255, 0, &result);
  EXPECT_LT(result, 0);

  char buffer[4];
  EXPECT_EQ(node.ReadAttr(nullptr, B_STRING_TYPE, 0, buffer, sizeof buffer), B_BAD_VALUE);
  // The probe attribute exists, so only the negative offset can be the reason for this refusal.
  EXPECT_EQ(node.ReadAttr("probe", B_STRING_TYPE, -1, buffer, sizeof buffer), B_BAD_VALUE);
}

TEST_F(NodeAttributeTest, WrittenAttributesReadBack)
{
  BNode node(fPath.c_str());
  const char value[] = "./ladora.db";
  // sizeof counts the terminating zero, which is not to be stored, so 11 bytes are written.
  EXPECT_EQ(node.WriteAttr("databasePath", B_STRING_TYPE, 0, value, sizeof value - 1), ssize_t(sizeof value - 1));
  EXPECT_EQ(Read(node, "databasePath", 255), "./ladora.db");
  // Only two bytes from offset 2 change and the tail "dora.db" survives. Linux replaces an
  // extended attribute as a whole, so a write at an offset has to keep the rest of the old value.
  EXPECT_EQ(node.WriteAttr("databasePath", B_STRING_TYPE, 2, "LA", 2), 2);
  EXPECT_EQ(Read(node, "databasePath", 255), "./LAdora.db");
  EXPECT_EQ(node.RemoveAttr("databasePath"), B_OK);
  EXPECT_EQ(node.RemoveAttr("databasePath"), B_ENTRY_NOT_FOUND);
}

}  // namespace
