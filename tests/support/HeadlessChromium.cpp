// Finding and running Debian's Chromium headless, each run with a profile of its own.

#include "tests/support/HeadlessChromium.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/TempDir.h"

namespace {

std::string Quoted(const std::string& text)
{
  std::string out = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::string FindProgram(const std::string& name)
{
  // A name with a slash is checked as it stands, without a search of PATH.
  if (name.find('/') != std::string::npos)
    return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::stringstream directories(path ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    const std::string candidate = directory + "/" + name;
    if (!directory.empty() && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

HeadlessChromium::HeadlessChromium()
{
  for (const char* name : {"chromium", "chromium-browser"})
    if (fProgram.empty())
      fProgram = FindProgram(name);
}

bool HeadlessChromium::Available() const
{
  // A static local is set once, by the first object asked, and its answer holds for all later
  // ones.
  static const bool starts = [this] {
    if (fProgram.empty())
      return false;
    TempDir dir;
    const std::string page = dir.WriteFile("probe.html", "<!DOCTYPE html><title>probe</title><p>Probe</p>");
    // The exit code alone would not show that the page was loaded, so its paragraph must turn up
    // in the DOM.
    return Run("--dump-dom " + Quoted("file://" + page), dir.File("dom.html")) &&
           ReadWholeFile(dir.File("dom.html")).find("<p>Probe</p>") != std::string::npos;
  }();
  return starts;
}

bool HeadlessChromium::Run(const std::string& arguments, const std::string& output) const
{
  if (fProgram.empty())
    return false;
  // Has to live until the command has ended, as Chromium works in it.
  TempDir profile;
  // A run that hangs is ended after 120 seconds; timeout then exits with a code other than 0 and
  // Run returns false.
  std::string command = "timeout 120 " + Quoted(fProgram) +
                        " --headless --disable-gpu --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --hide-scrollbars"
                        " --user-data-dir=" + Quoted(profile.Path());
  // Chromium's sandbox refuses to run as root; as anybody else it stays on.
  if (geteuid() == 0)
    command += " --no-sandbox";
  command += " " + arguments;
  command += output.empty() ? " >/dev/null 2>&1" : " >" + Quoted(output) + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

bool HeadlessChromium::Screenshot(const std::string& page, int width, int height, const std::string& png) const
{
  // A picture left from an earlier run would otherwise pass the exists check below. Removing a
  // missing file is no error.
  std::filesystem::remove(png);
  return Run("--window-size=" + std::to_string(width) + "," + std::to_string(height) + " --screenshot=" +
               Quoted(png) + " " + Quoted("file://" + page),
             "") &&
         std::filesystem::exists(png);
}

bool HeadlessChromium::PrintToPdf(const std::string& page, const std::string& pdf) const
{
  // Removed first for the same reason as in Screenshot.
  std::filesystem::remove(pdf);
  return Run("--no-pdf-header-footer --print-to-pdf=" + Quoted(pdf) + " " + Quoted("file://" + page), "") &&
         std::filesystem::exists(pdf);
}

bool HeadlessChromium::DumpDom(const std::string& page, int width, int height, std::string* dom) const
{
  TempDir dir;
  const std::string output = dir.File("dom.html");
  // On failure *dom keeps what it held before.
  if (!Run("--window-size=" + std::to_string(width) + "," + std::to_string(height) + " --dump-dom " +
             Quoted("file://" + page),
           output))
    return false;
  *dom = ReadWholeFile(output);
  return !dom->empty();
}
