// Tests of files and directories: open modes, reading and writing at positions, creating directories.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/File.h"
#include "tests/support/TempDir.h"

namespace {

TEST(BFileTest, OpenModesCreateEraseAndRefuse)
{
  TempDir dir;
  std::string path = dir.File("Produkte_2024.cvs");

  // Runs before anything creates the file. The failed open also makes a read of zero bytes an
  // error, not a harmless 0.
  BFile missing(path.c_str(), B_READ_ONLY);
  EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
  EXPECT_LT(missing.Read(nullptr, 0), 0);

  BFile created(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
  ASSERT_EQ(created.InitCheck(), B_OK);
  EXPECT_TRUE(created.IsWritable());
  EXPECT_FALSE(created.IsReadable());
  const std::string line = "Apfel\t0.50\t12\n";
  EXPECT_EQ(created.Write(line.data(), line.size()), ssize_t(line.size()));
  // The second write continues where the first ended, so the file holds the 14-byte line twice, 28
  // bytes.
  EXPECT_EQ(created.Write(line.data(), line.size()), ssize_t(line.size()));
  char byte;
  EXPECT_LT(created.Read(&byte, 1), 0) << "write-only";
  // Unset() lets go of the file before it is read back, and the object then counts as never
  // opened.
  created.Unset();
  EXPECT_EQ(created.InitCheck(), B_NO_INIT);
  EXPECT_EQ(ReadWholeFile(path), line + line);

  BFile erased(path.c_str(), B_WRITE_ONLY | B_ERASE_FILE);
  ASSERT_EQ(erased.InitCheck(), B_OK);
  // Starts at -1 so that a GetSize() that stored nothing could not pass for an empty file.
  off_t size = -1;
  EXPECT_EQ(erased.GetSize(&size), B_OK);
  EXPECT_EQ(size, 0);

  // Refused although B_CREATE_FILE is not given: the flag counts by itself.
  BFile exclusive(path.c_str(), B_WRITE_ONLY | B_FAIL_IF_EXISTS);
  EXPECT_EQ(exclusive.InitCheck(), B_FILE_EXISTS);

  // A plain POSIX open() for reading accepts a directory, so the refusal has to come from BFile.
  BFile directory(dir.Path().c_str(), B_READ_ONLY);
  EXPECT_NE(directory.InitCheck(), B_OK);
}

TEST(BFileTest, ReadWriteAtPositions)
{
  TempDir dir;
  std::string path = dir.WriteFile("data", "0123456789");
  BEntry entry(path.c_str());
  BFile file(&entry, B_READ_WRITE);
  ASSERT_EQ(file.InitCheck(), B_OK);
  // Zeroed, and one byte longer than the reads of 3, so the text stays terminated for the string
  // comparison.
  char buffer[4] = {};
  EXPECT_EQ(file.Read(buffer, 3), 3);
  EXPECT_STREQ(buffer, "012");
  EXPECT_EQ(file.Position(), 3);
  // Overwrites in place: 0123456789 becomes 01234ab789, so three bytes from 4 are "4ab" and the
  // end is still at 10.
  EXPECT_EQ(file.WriteAt(5, "ab", 2), 2);
  EXPECT_EQ(file.ReadAt(4, buffer, 3), 3);
  EXPECT_STREQ(buffer, "4ab");
  EXPECT_EQ(file.Seek(0, SEEK_END), 10);
  EXPECT_EQ(file.SetSize(4), B_OK);
  EXPECT_EQ(ReadWholeFile(path), "0123");
}

TEST(BDirectoryTest, CreateDirectoryMakesOneLevel)
{
  TempDir dir;
  std::string exportDir = dir.File("export");
  BDirectory created;
  EXPECT_EQ(BDirectory::CreateDirectory(exportDir.c_str(), &created), B_OK);
  EXPECT_EQ(created.InitCheck(), B_OK);
  // The word struct is needed because stat is also the name of the function called below.
  struct stat info;
  ASSERT_EQ(stat(exportDir.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(BDirectory::CreateDirectory(exportDir.c_str(), nullptr), B_FILE_EXISTS);
  // Only the last level is ever made, and the failed call must not leave "a" behind either. The
  // second argument may be null when the caller does not want the directory object.
  EXPECT_EQ(BDirectory::CreateDirectory(dir.File("a/b").c_str(), nullptr), B_ENTRY_NOT_FOUND)
    << "the parent must exist";
  EXPECT_NE(stat(dir.File("a").c_str(), &info), 0);
  EXPECT_EQ(BDirectory::CreateDirectory(nullptr, nullptr), B_BAD_VALUE);

  BDirectory any;
  EXPECT_EQ(any.CreateDirectory(dir.File("also").c_str(), nullptr), B_OK) << "callable on an object too";
}

TEST(BDirectoryTest, DirectoriesKnowTheirEntries)
{
  TempDir dir;
  dir.WriteFile("pictures/logo.png", "");
  BDirectory pictures(dir.File("pictures").c_str());
  ASSERT_EQ(pictures.InitCheck(), B_OK);
  EXPECT_TRUE(pictures.Contains("logo.png"));
  EXPECT_FALSE(pictures.Contains("other.png"));
  BDirectory file(dir.File("pictures/logo.png").c_str());
  EXPECT_EQ(file.InitCheck(), B_NOT_A_DIRECTORY);
  // Unlike CreateDirectory() above, this one makes the missing parents as well.
  EXPECT_EQ(create_directory(dir.File("deep/er/still").c_str(), 0755), B_OK);
  BEntry deep(dir.File("deep/er/still").c_str());
  EXPECT_TRUE(deep.IsDirectory());
}

}  // namespace
