#include "imaging/batch_effects.h"

#include "imaging/colour_effects.h"
#include "imaging/geometry_effects.h"
#include "imaging/tone_effects.h"
#include "support/imaging_test_pictures.h"

#include <gtest/gtest.h>

#include <functional>

namespace vistrel {
namespace {

TEST(BatchEntryAmount, ReadsTheIntegerAfterTheFirstBar) {
    const std::pair<const char*, int> cases[] = {
        {"Contrast|128", 128}, {"Saturation|0", 0}, {"contrast|-5", -5}, {"Contrast", 0},
        {"Contrast|", 0},      {"Contrast|x7", 0},  {"a|7|8", 0},        {"|42", 42},
    };
    for (const auto& [entry, amount] : cases)
        EXPECT_EQ(batchEntryAmount(QString::fromUtf8(entry)), amount) << entry;
}

struct EntryCase {
    const char* entry;
    std::function<void(Picture&)> expected; // what the entry should do, from the effects themselves
};

TEST(BatchEffectEntry, RunsEveryMatchingEffectInTheFixedOrder) {
    const EntryCase cases[] = {
        {"Black&White", &blackWhite},
        {"BLACK&WHITE", &blackWhite},
        // Only an entry equal to the name runs Black&White.
        {"Black&White|5", [](Picture&) {}},
        {"Contrast|128", [](Picture& p) { contrast(p, 128); }},
        {"Lightness|77", [](Picture& p) { lightness(p, 77); }},
        {"Darkness|255", [](Picture& p) { darkness(p, 255); }},
        {"Saturation|0", [](Picture& p) { saturate(p, 0); }},
        {"Contrast", [](Picture&) {}},      // no amount: 0
        {"Contrast|many", [](Picture&) {}}, // not a number: 0
        {"Saturate|0", [](Picture&) {}},    // not the batch name
        {"Rotate 90CW", [](Picture& p) { p = rotateClockwise(p); }},
        // "90ccw" does not contain "90cw": one turn only.
        {"Rotate 90CCW", [](Picture& p) { p = rotateCounterClockwise(p); }},
        // Each name is tested on its own: lightness before darkness, whatever the entry's order.
        {"darkness lightness|100",
         [](Picture& p) {
             lightness(p, 100);
             darkness(p, 100);
         }},
        {"Lightness 90cw|30",
         [](Picture& p) {
             lightness(p, 30);
             p = rotateClockwise(p);
         }},
        {"Sharpen|10", [](Picture&) {}},
        {"", [](Picture&) {}},
    };
    const Picture original = test::patternPicture(5, 3);
    for (const EntryCase& c : cases) {
        Picture picture = original;
        applyBatchEffectEntry(picture, QString::fromUtf8(c.entry));
        Picture expected = original;
        c.expected(expected);
        EXPECT_EQ(picture, expected) << c.entry;
    }
}

TEST(BatchEffectEntry, LowerCasesAsciiLettersOnly) {
    // U+212A KELVIN SIGN lower-cases to "k" in Unicode but is not an ASCII letter.
    const Picture original = test::patternPicture(4, 4);
    Picture picture = original;
    applyBatchEffectEntry(picture, QString::fromUtf8("DAR\u212ANESS|200"));
    EXPECT_EQ(picture, original);
}

} // namespace
} // namespace vistrel
