#pragma once
// The effect entries of a batch job as the effect chooser makes them: "Black&White",
// "Contrast|128" (the amount 0..255 in decimal), "Rotate 90CW", "Rotate 90CCW".
#include <QString>

#include <iterator>
#include <optional>

namespace vistrel::batch {

struct EffectItem {
    const char* caption; // the chooser's item (UTF-8)
    const char* entry;   // the entry's text, before "|" for items with an amount
    bool hasAmount;
};

inline constexpr EffectItem kEffectItems[] = {
    {"Black&White", "Black&White", false},
    {"Contrast", "Contrast", true},
    {"Lightness", "Lightness", true},
    {"Darkness", "Darkness", true},
    {"Saturation", "Saturation", true},
    {"Rotate 90\u00b0 CW", "Rotate 90CW", false},
    {"Rotate 90\u00b0 CCW", "Rotate 90CCW", false},
};
inline constexpr int kEffectItemCount = int(std::size(kEffectItems));
inline constexpr int kMaxEffectAmount = 255;

// The entry of an item (0..6) and amount; the amount only for items with one.
QString effectEntry(int item, int amount);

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
