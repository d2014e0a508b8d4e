// Tests of entries: their directory, symbolic links, and refs, paths, names and parents.

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "tests/support/TempDir.h"

namespace {

// InitCheck() speaks for the directory that holds the entry, Exists() for the entry itself. That
// lets a caller name a file it is about to create: Other.cfg passes InitCheck() although it is not
// there, while a missing directory fails it.
TEST(BEntryTest, AnEntryNeedsItsDirectoryButNotItself)
{
  TempDir dir;
  dir.WriteFile("ConfigApp/Ladora.cfg", "");
  BEntry present(dir.File("ConfigApp/Ladora.cfg").c_str());
  EXPECT_EQ(present.InitCheck(), B_OK);
  EXPECT_TRUE(present.Exists());
  EXPECT_TRUE(present.IsFile());
  EXPECT_FALSE(present.IsDirectory());

  BEntry absent(dir.File("ConfigApp/Other.cfg").c_str());
  EXPECT_EQ(absent.InitCheck(), B_OK);
  EXPECT_FALSE(absent.Exists());

  BEntry noDirectory(dir.File("missing/Ladora.cfg").c_str());
  EXPECT_EQ(noDirectory.InitCheck(), B_ENTRY_NOT_FOUND);
  EXPECT_FALSE(noDirectory.Exists());

  BEntry unset;
  EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
  EXPECT_FALSE(unset.Exists());
}

TEST(BEntryTest, TraverseFollowsSymbolicLinks)
{
  TempDir dir;
  dir.WriteFile("real/ladora", "program");
  std::filesystem::create_symlink(dir.File("real/ladora"), dir.File("absolute-link"));
  // A relative target counts from the directory that holds the link, not from the current
  // directory. link-to-link needs two steps: relative-link, then real/ladora.
  std::filesystem::create_symlink("real/ladora", dir.File("relative-link"));
  std::filesystem::create_symlink("relative-link", dir.File("link-to-link"));
  for (const char* name : {"absolute-link", "relative-link", "link-to-link"}) {
    BEntry followed(dir.File(name).c_str(), true);
    ASSERT_EQ(followed.InitCheck(), B_OK) << name;
    BPath path;
    ASSERT_EQ(followed.GetPath(&path), B_OK);
    EXPECT_EQ(std::string(path.Path()), dir.File("real/ladora")) << name;
    EXPECT_TRUE(followed.IsFile()) << name;

    // Without the traverse flag the entry is the link itself, and its path stays as given.
    BEntry link(dir.File(name).c_str(), false);
    EXPECT_TRUE(link.IsSymLink()) << name;
    EXPECT_STREQ(link.Path(), dir.File(name).c_str()) << name;
  }
}

TEST(BEntryTest, RefPathNameAndParentAgree)
{
  TempDir dir;
  dir.WriteFile("ConfigApp/Ladora.cfg", "");
  // The extra "/./" and "//" must be gone from the ref, so that two spellings of one file compare
  // equal.
  BEntry entry((dir.Path() + "/./ConfigApp//Ladora.cfg").c_str());
  entry_ref ref;
  ASSERT_EQ(entry.GetRef(&ref), B_OK);
  EXPECT_EQ(ref.path, dir.File("ConfigApp/Ladora.cfg"));
  BEntry again(&ref);
  EXPECT_TRUE(again.Exists());
  // GetName() is not told the size of the buffer, so it must have room for B_FILE_NAME_LENGTH
  // characters.
  char name[B_FILE_NAME_LENGTH];
  ASSERT_EQ(entry.GetName(name), B_OK);
  EXPECT_STREQ(name, "Ladora.cfg");
  BEntry parent;
  ASSERT_EQ(entry.GetParent(&parent), B_OK);
  EXPECT_TRUE(parent.IsDirectory());
  EXPECT_EQ(std::string(parent.Path()), dir.File("ConfigApp"));
}

}  // namespace
