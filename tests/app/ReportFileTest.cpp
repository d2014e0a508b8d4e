// Tests of putting the report's page in place: whole or not at all, and why not.

#include "app/report/ReportFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/Succeeded.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// However the writing ends, the temporary name beside the page is gone: the page is whole, or
// the one before stays, and the failure says why in the system's words.
TEST(ReportFileTest, APageIsPutInPlaceWholeOrNotAtAllAndNothingIsLeftBeside)
{
  struct Case {
    const char* name;
    bool pageIsADirectory;  // the rename into place fails
    bool diskFull;          // the temporary file is made, its writing fails
    const char* reason;     // "" for a page written
  };
  const Case cases[] = {
    {"written", false, false, ""},
    {"a full disk", false, true, "No space left on device"},
    {"a directory in the page's place", true, false, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string page = dir.File("Bericht.html");
    if (c.pageIsADirectory)
      dir.MakeDir("Bericht.html/inside");
    else
      dir.WriteFile("Bericht.html", "the page before");
    std::function<int(const char*)> openFile;
    if (c.diskFull) {
      openFile = [](const char* path) {
        const int made = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (made >= 0)
          close(made);
        return open("/dev/full", O_WRONLY | O_CLOEXEC);
      };
    }
    const Result written = WriteFileInPlace(page, "<html>the new page</html>", openFile);
    EXPECT_EQ(written.Reason(), c.reason);
    EXPECT_EQ(written.IsOk(), std::string(c.reason).empty());
    EXPECT_FALSE(fs::exists(dir.File(".Bericht.html.tmp")));
    if (!c.pageIsADirectory) {
      EXPECT_EQ(ReadWholeFile(page), written ? "<html>the new page</html>" : "the page before");
    }
  }
}

}  // namespace
