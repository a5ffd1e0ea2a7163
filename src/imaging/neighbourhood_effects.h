#pragma once
// Filters that mix a pixel with its neighbours: Antialias, Smooth, Gausian Blur and Emboss.
// Up, down, left and right are the pixels at (x, y-1), (x, y+1), (x-1, y) and (x+1, y); every
// sum is per channel.
#include "core/picture.h"

namespace vistrel {

// In place, rows 1..H-2 top to bottom and columns 1..W-2 left to right: the pixel becomes
// (up + down + left + right) >> 2 of the current values, so up and left are already new. The
// outermost rows and columns stay; pictures under 3 pixels a side are unchanged.
void antialias(Picture& picture);

// As if from a copy of the picture: every pixel but the four corners becomes
// (left + right + up + down) >> 2 of the old values, a neighbour outside the picture being
// replaced by the pixel itself. Pictures under 2 pixels a side are unchanged.
void smooth(Picture& picture);

// One split-blur pass with distance r, in place, rows top to bottom and pixels left to right,
// reading current values: the pixel becomes the >> 2 average of the four samples at rows
// {y - r or y, y + r or H - y} and columns {x - r or x, x + r or W - x}. A sample that would
// still fall outside the picture (sides of r or fewer) is taken from the last row or column.
void splitBlur(Picture& picture, int distance);

// Gausian Blur: two split-blur passes with distance 3.
void gaussianBlur(Picture& picture);

// In place, rows 0..H-2 and columns 0..W-4: each channel becomes ((255 - v') + v) >> 1 where v'
// is the still unchanged pixel at (x+3, y+1). The bottom row and three rightmost columns stay.
void emboss(Picture& picture);

} // namespace vistrel
