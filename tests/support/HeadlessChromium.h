// HeadlessChromium: Chromium run headless on a local page for screenshots, PDF and the DOM.

#pragma once

#include <string>

// Debian's Chromium run headless on a local file, for tests of pages: a screenshot at a window
// size, the page printed to PDF, or the DOM after the page (and any script in it) has run. Each
// run gets a profile directory of its own and no network beyond this machine is touched.
class HeadlessChromium {
public:
  HeadlessChromium();

  // False when there is no Chromium here, or it does not start (no sandbox it can use, ...);
  // the test is then skipped. Tried once per test program, on a page of its own.
  bool Available() const;

  // Each returns true when Chromium ended well and wrote what was asked.
  bool Screenshot(const std::string& page, int width, int height, const std::string& png) const;
  bool PrintToPdf(const std::string& page, const std::string& pdf) const;
  bool DumpDom(const std::string& page, int width, int height, std::string* dom) const;

private:
  bool Run(const std::string& arguments, const std::string& output) const;

  std::string fProgram;
};

// A program found on PATH (or given as an absolute path that can be run); empty if none.
std::string FindProgram(const std::string& name);
