// Capturing standard output and the text of a thrown SQLiteError.

#include "tests/support/Trace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/SQLConnection.h"

// Runs an action and returns what came of it as text, its standard output or the message of an
// SQLiteError, and splits text into lines.
std::string Captured(const std::function<void()>& action)
{
  testing::internal::CaptureStdout();
  action();
  return testing::internal::GetCapturedStdout();
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty line: "a\nb\n" gives two lines.
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string ErrorText(const std::function<void()>& action)
{
  try {
    action();
  } catch (const SQLiteError& error) {
    return error.what();
  }
  return "<nothing thrown>";
}
