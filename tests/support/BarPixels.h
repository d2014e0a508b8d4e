// The horizontal bars of the report's charts as a screenshot shows them.

#pragma once

#include <cstdint>
#include <vector>

class BBitmap;

// The horizontal bars of the report's charts as a screenshot shows them.
struct Band {
  int x;
  int top;
  int height;
  int length;
};

// Runs of one colour ("#1f6f43") that start in the same column and have the same length over
// consecutive rows. Only those of the given height (a pixel either way) that start in the
// column most of them start in are kept, top to bottom: the legend's swatches, headings' rules
// and heat-map cells of the same colour fall away.
std::vector<Band> Bars(const BBitmap& shot, const char* colour, int height);

// Each bar's length against its figure: the longest bar stands for `largest`, every other one
// for the share of it its figure has, to a pixel and a half. A gtest failure for each miss.
void ExpectLengths(const std::vector<Band>& bands, const std::vector<std::int64_t>& cents, std::int64_t largest,
                   int longest, const char* what);
