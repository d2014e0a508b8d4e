// Where the till's pictures and click sound lie in the source tree.

#pragma once

#include <string>

// The till's pictures and click sound in the source tree (data/).
std::string SourceDataDir();
