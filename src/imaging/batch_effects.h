#pragma once
// The batch's effect entries: text lines such as "Contrast|128", "Black&White" or "Rotate 90CW".
#include "core/picture.h"

#include <QString>

namespace vistrel {

// The amount of an entry: the text after the first "|" read as a decimal integer; 0 when the
// entry has no "|" or that text is not a whole number.
int batchEntryAmount(const QString& entry);

// Applies one entry. The entry is lower-cased (ASCII letters only), then tested, each test on
// its own and in this order: equal to "black&white" runs Black&White; containing "contrast",
// "lightness", "darkness" or "saturation" runs Contrast, Lightness, Darkness or Saturate with the
// entry's amount; containing "90cw" turns the picture clockwise; containing "90ccw" turns it
// counter-clockwise. An entry that matches nothing leaves the picture as it is.
void applyBatchEffectEntry(Picture& picture, const QString& entry);

} // namespace vistrel
