#pragma once
// The batch's effect entries: text lines such as "Contrast|128", "Black&White" or "Rotate 90CW".
// One table names them: the batch effect chooser's items, the entries they write, the list's
// captions, vistrel-cli's --effect and what each entry runs all read it.
#include "core/picture.h"
#include "imaging/effect_table.h"

#include <QString>

#include <iterator>

namespace vistrel {

struct BatchEffectItem {
    const char* caption; // the chooser's item (UTF-8)
    const char* entry;   // the entry's text, before "|" for items with an amount
    bool hasAmount;      // the entry carries "|" and an amount 0..kMaxBatchEffectAmount
    EffectId effect;     // the effect the entry runs
    const char* match;   // the lower-case text an entry is tested against
    bool wholeEntry;     // the entry must equal `match` (otherwise: contain it)
};

// In the chooser's order, which is also the order the tests of one entry are made in.
inline constexpr BatchEffectItem kBatchEffects[] = {
    {"Black&White", "Black&White", false, EffectId::BlackWhite, "black&white", true},
    {"Contrast", "Contrast", true, EffectId::Contrast, "contrast", false},
    {"Lightness", "Lightness", true, EffectId::Lightness, "lightness", false},
    {"Darkness", "Darkness", true, EffectId::Darkness, "darkness", false},
    {"Saturation", "Saturation", true, EffectId::Saturate, "saturation", false},
    {"Rotate 90\u00b0 CW", "Rotate 90CW", false, EffectId::RotateClockwise, "90cw", false},
    {"Rotate 90\u00b0 CCW", "Rotate 90CCW", false, EffectId::RotateCounterClockwise, "90ccw", false},
};
inline constexpr int kBatchEffectCount = int(std::size(kBatchEffects));
inline constexpr int kMaxBatchEffectAmount = 255;

// The amount of an entry: the text after the first "|" read as a decimal integer; 0 when the
// entry has no "|" or that text is not a whole number.
int batchEntryAmount(const QString& entry);

// Applies one entry. The entry is lower-cased (ASCII letters only), then tested against every
// item of kBatchEffects, each test on its own and in the table's order: equal to "black&white"
// runs Black&White; containing "contrast", "lightness", "darkness" or "saturation" runs
// Contrast, Lightness, Darkness or Saturate with the entry's amount; containing "90cw" turns the
// picture clockwise; containing "90ccw" turns it counter-clockwise. An entry that matches
// nothing leaves the picture as it is.
void applyBatchEffectEntry(Picture& picture, const QString& entry);

} // namespace vistrel
