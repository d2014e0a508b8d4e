// What an action printed to standard output, its lines, and the error it threw.

#pragma once

#include <functional>
#include <string>
#include <vector>

// What action printed to standard output (the store's trace lines, for one).
std::string Captured(const std::function<void()>& action);
// A text split into its lines, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// The text of the SQLiteError that action throws; "<nothing thrown>" when it throws none.
std::string ErrorText(const std::function<void()>& action);
