#pragma once
// The effect entries of a batch job as the effect chooser makes them: "Black&White",
// "Contrast|128" (the amount 0..255 in decimal), "Rotate 90CW", "Rotate 90CCW"; the items are
// imaging's kBatchEffects.
#include "imaging/batch_effects.h"

#include <QString>

#include <optional>

namespace vistrel::batch {

// The entry of an item (an index of kBatchEffects) and amount; the amount only for items with one.
QString effectEntry(int item, int amount);

// The forms of every entry, for help and error texts: "Black&White, Contrast|N, ..., Rotate 90CCW".
QString entryForms();

struct EditableEntry {
    int item = 0;
    int amount = 0;
};
// For an entry with "|": the item whose entry text equals the part before the first "|"
// (without regard to case) and the whole number after it. Nothing for entries without "|" or
// whose part before it names no item.
std::optional<EditableEntry> editableEntry(const QString& entry);

// What a list shows for an entry: the item's caption and its amount ("Contrast 70",
// "Rotate 90° CW"); an entry that names no item is shown as it is.
QString entryCaption(const QString& entry);

// The entry as the chooser would write it when the text is one of its entries (letter case
// aside, amount 0..255 without sign); nothing otherwise.
std::optional<QString> normalisedEntry(const QString& text);

} // namespace vistrel::batch
