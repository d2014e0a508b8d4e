// DamageReason: the German words for damage found in the database, with what to do about it.

#pragma once

#include <string>

// What the till says when SQLite's check finds the database damaged: that it is, the check's
// own words for the fault in brackets, and what to do: end the till and restore the newest good
// backup, named by its path when there is one (`newestCopy` empty when there is none).
std::string DamageReason(const std::string& fault, const std::string& newestCopy);

// Whether a reason is one DamageReason made.
bool IsDamageReason(const std::string& reason);
