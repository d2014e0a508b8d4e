// Tests of paths: normalising as text, relative paths, parents, appending and links left alone.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "tests/support/TempDir.h"

namespace {

TEST(BPathTest, NormalisesAsText)
{
  // A null leaf means that the path stands alone. Empty and "." components and a trailing slash
  // vanish, but a dot within a name, as in .hidden or file., stays. The root keeps its single
  // slash and has an empty leaf.
  const struct {
    const char* given;
    const char* leaf;
    const char* path;
    const char* expectedLeaf;
  } cases[] = {
    {"/opt/till/./ConfigApp/Ladora.cfg", nullptr, "/opt/till/ConfigApp/Ladora.cfg", "Ladora.cfg"},
    {"/opt/till/", "./ConfigApp/Ladora.cfg", "/opt/till/ConfigApp/Ladora.cfg", "Ladora.cfg"},
    {"/opt//till///x", nullptr, "/opt/till/x", "x"},
    {"/opt/till/", nullptr, "/opt/till", "till"},
    {"/./././a/.", nullptr, "/a", "a"},
    {"/", nullptr, "/", ""},
    {"//", nullptr, "/", ""},
    {"/opt/till/./", "ladora.db", "/opt/till/ladora.db", "ladora.db"},
    {"/data/../shop.db", nullptr, "/data/../shop.db", "shop.db"},  // ".." is left alone
    {"/opt/.hidden/file.", nullptr, "/opt/.hidden/file.", "file."},
  };
  for (const auto& c : cases) {
    BPath path(c.given, c.leaf);
    ASSERT_EQ(path.InitCheck(), B_OK) << c.given;
    EXPECT_STREQ(path.Path(), c.path) << c.given;
    EXPECT_STREQ(path.Leaf(), c.expectedLeaf) << c.given;
  }
}

TEST(BPathTest, RelativePathsAreTakenAgainstTheCurrentDirectory)
{
  TempDir dir;
  std::string saved = std::filesystem::current_path().string();
  // The current directory belongs to the whole process. It is put back before the paths are
  // checked, so a failed check cannot leave later tests in a deleted directory, and the checks
  // show that the paths were made absolute on construction.
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  BPath path("./ConfigApp//Ladora.cfg");
  BPath leafOnly("ladora.db");
  ASSERT_EQ(chdir(saved.c_str()), 0);
  EXPECT_EQ(std::string(path.Path()), dir.Path() + "/ConfigApp/Ladora.cfg");
  EXPECT_EQ(std::string(leafOnly.Path()), dir.Path() + "/ladora.db");
}

TEST(BPathTest, InvalidInputLeavesThePathUninitialised)
{
  // B_NO_INIT means that no path was ever given, B_BAD_VALUE that an unusable one was. Path() is
  // null in both cases, so InitCheck() has to come before any use of it as a string.
  BPath none;
  EXPECT_EQ(none.InitCheck(), B_NO_INIT);
  EXPECT_EQ(none.Path(), nullptr);
  EXPECT_EQ(none.Leaf(), nullptr);
  BPath empty("");
  EXPECT_EQ(empty.InitCheck(), B_BAD_VALUE);
  // The cast chooses the constructor for text; a bare nullptr would fit the one for an entry_ref
  // as well.
  BPath null(static_cast<const char*>(nullptr));
  EXPECT_EQ(null.InitCheck(), B_BAD_VALUE);
  // An absolute leaf is refused: it neither replaces the directory nor is joined below it.
  BPath absoluteLeaf("/opt", "/etc/passwd");
  EXPECT_EQ(absoluteLeaf.InitCheck(), B_BAD_VALUE);
  EXPECT_EQ(absoluteLeaf.Path(), nullptr);
  BPath parent;
  EXPECT_EQ(none.GetParent(&parent), B_NO_INIT);
}

TEST(BPathTest, GetParentWalksUpToTheRoot)
{
  BPath path("/opt/till/ladora");
  BPath parent;
  ASSERT_EQ(path.GetParent(&parent), B_OK);
  EXPECT_STREQ(parent.Path(), "/opt/till");
  // The object is both source and result here, so GetParent() must be done reading before it
  // overwrites. The steps go from /opt/till to /opt to the root, which has no parent.
  ASSERT_EQ(parent.GetParent(&parent), B_OK);
  ASSERT_EQ(parent.GetParent(&parent), B_OK);
  EXPECT_STREQ(parent.Path(), "/");
  EXPECT_EQ(parent.GetParent(&parent), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(path.GetParent(nullptr), B_BAD_VALUE);
}

TEST(BPathTest, AppendAddsBelow)
{
  BPath path("/opt/till");
  EXPECT_EQ(path.Append("./pictures//logo.png"), B_OK);
  EXPECT_STREQ(path.Path(), "/opt/till/pictures/logo.png");
  EXPECT_EQ(path.Append("/abs"), B_BAD_VALUE);
}

TEST(BPathTest, SymbolicLinksAreNotResolved)
{
  TempDir dir;
  dir.WriteFile("real/file", "x");
  // Following the link would give real/file. Only the "." may go, since the path is treated as
  // text.
  std::filesystem::create_directory_symlink(dir.File("real"), dir.File("link"));
  BPath path(dir.File("link/./file").c_str());
  EXPECT_EQ(std::string(path.Path()), dir.File("link/file"));
}

TEST(BPathTest, FromAnEntryRef)
{
  entry_ref ref("/opt/till/ladora");
  BPath path(&ref);
  EXPECT_STREQ(path.Path(), "/opt/till/ladora");
  EXPECT_STREQ(ref.Name(), "ladora");
  EXPECT_EQ(BPath(static_cast<const entry_ref*>(nullptr)).InitCheck(), B_BAD_VALUE);
}

}  // namespace
