/*
 * Checks the table that describes the picture effects, then uses it to run them. The first two
 * tests pin its data: ids, names, lookups and slider ranges. The other two loop over the table and
 * call applyEffect on tiny and on one-colour pictures, so a new entry is exercised without further
 * code here. An entry's kind decides where to look for the result, in the picture itself or in the
 * scratch picture.
 */
#include "imaging/effect_table.h"

#include "imaging/spray_random.h"
#include "support/imaging_test_pictures.h"
#include "support/picture_makers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vistrel {
namespace {

TEST(EffectTable, ListsEveryEffectOnceInIdOrderWithUniqueNames) {
    const auto table = effectTable();
    ASSERT_EQ(table.size(), 23u);
    std::set<std::string> cliNames, objectNames;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const EffectInfo& effect = table[i];
        EXPECT_EQ(static_cast<std::size_t>(effect.id), i);
        // Addresses are compared, not contents: the lookups must hand out the table's own entries.
        // The id doubles as the index, so an entry put in the middle of the table needs its id at
        // the same place in the enum.
        EXPECT_EQ(&effectInfo(effect.id), &effect);
        EXPECT_TRUE(cliNames.insert(effect.cliName).second) << effect.cliName;
        EXPECT_TRUE(objectNames.insert(effect.objectName).second) << effect.objectName;
        // The handler name is derived from the object name, so renaming one in the table means
        // renaming the other.
        EXPECT_EQ(std::string(effect.handlerName), std::string(effect.objectName) + "Click");
        EXPECT_EQ(findEffectByCliName(effect.cliName), &effect);
        EXPECT_EQ(findEffectByObjectName(effect.objectName), &effect);
    }
    // The command-line names scripts use.
    const std::set<std::string> documented = {"black-white",    "contrast",         "lightness",
                                              "darkness",       "emboss",           "pixelate",
                                              "spray",          "posterize",        "trace",
                                              "sand",           "antialias",        "blur",
                                              "smooth",         "invert",           "saturate",
                                              "solarize",       "mirror-vertical",  "mirror-horizontal",
                                              "water-vertical", "water-horizontal", "rotate-cw",
                                              "rotate-ccw",     "fake-hdr"};
    EXPECT_EQ(cliNames, documented);
    // Lookup by command-line name is exact, letter case included, and an empty name finds nothing.
    EXPECT_EQ(findEffectByCliName("Contrast"), nullptr);
    EXPECT_EQ(findEffectByCliName(""), nullptr);
    EXPECT_EQ(findEffectByObjectName("Contrast"), nullptr);
}

TEST(EffectTable, AmountSlidersStartAtOneUpTo255ExceptSaturateSolarizeAndTrace) {
    int amountEffects = 0;
    for (const EffectInfo& effect : effectTable()) {
        if (!effect.takesAmount()) {
            EXPECT_EQ(effect.amountMaximum, 0) << effect.cliName;
            continue;
        }
        ++amountEffects;
        const std::string name = effect.cliName;
        const int maximum = name == "trace" ? 5 : 255;
        const int start = name == "saturate" || name == "solarize" ? 255 : 1;
        EXPECT_EQ(effect.amountMaximum, maximum) << name;
        EXPECT_EQ(effect.amountStart, start) << name;
        // This holds in both directions: these two effects must write to scratch, and no other
        // effect with an amount may.
        EXPECT_EQ(effect.kind == EffectKind::AmountIntoScratch, name == "solarize" || name == "posterize")
            << name;
    }
    // The count catches an effect that loses or gains its amount unnoticed, since the loop skips
    // entries without one after a single check.
    EXPECT_EQ(amountEffects, 10);
}

// Every effect at its slider's start and maximum on the smallest pictures: the result has the
// right size (turned for the rotations, in scratch for Solarize and Posterize) and nothing is
// read or written outside the picture (the AddressSanitizer build checks that).
TEST(EffectTable, EveryEffectHandlesPicturesUpToThreePixelsASide) {
    // Spray draws from a generator whose state outlives the test. It is saved here and put back at
    // the end, so the draws made in these loops do not shift the numbers that later tests get.
    const std::uint32_t savedState = sprayGeneratorState();
    // Amount 0 lies below the slider's start of 1 but can still be passed by a caller. With 16
    // sizes, empty ones included, each effect runs 48 times.
    for (const EffectInfo& effect : effectTable())
        for (int amount : {effect.amountStart, effect.amountMaximum, 0})
            for (int width = 0; width <= 3; ++width)
                for (int height = 0; height <= 3; ++height) {
                    SCOPED_TRACE(std::string(effect.cliName) + " " + std::to_string(amount) + " on " +
                                 std::to_string(width) + "x" + std::to_string(height));
                    const Picture original = test::patternPicture(width, height);
                    Picture picture = original;
                    Picture scratch;
                    applyEffect(effect.id, picture, amount, scratch);
                    const bool turned = effect.id == EffectId::RotateClockwise ||
                                        effect.id == EffectId::RotateCounterClockwise;
                    // Effects of this kind must leave the source picture untouched and give
                    // scratch its size, even when a side is 0. The others change the picture in
                    // place and must not touch scratch.
                    if (effect.kind == EffectKind::AmountIntoScratch) {
                        EXPECT_EQ(picture, original);
                        EXPECT_EQ(scratch.width(), width);
                        EXPECT_EQ(scratch.height(), height);
                    } else {
                        EXPECT_TRUE(scratch.empty());
                        EXPECT_EQ(picture.width(), turned ? height : width);
                        EXPECT_EQ(picture.height(), turned ? width : height);
                    }
                }
    setSprayGeneratorState(savedState);
}

// A picture of one colour stays of one colour under every effect but Emboss (whose untouched
// border differs from its mixed inside); most keep the colour itself.
TEST(EffectTable, OneColourPicturesStayOneColour) {
    const std::uint32_t savedState = sprayGeneratorState();
    for (const EffectInfo& effect : effectTable()) {
        if (effect.id == EffectId::Emboss)
            continue;
        for (auto [width, height] : {std::pair{7, 5}, {4, 9}}) {
            Picture picture = test::makeSolidPicture(width, height, 40, 140, 220);
            Picture scratch;
            // Amount 3 fits every slider, even the one of trace, which ends at 5. A maximum of 0
            // marks an effect without an amount.
            applyEffect(effect.id, picture, effect.amountMaximum == 0 ? 0 : 3, scratch);
            const Picture& result = effect.kind == EffectKind::AmountIntoScratch ? scratch : picture;
            // The effect may change the colour, so the expected one is read from the result's own
            // corner, and the size too, since rotation turns 7x5 into 5x7. What is tested is that
            // the other pixels agree with that corner.
            const test::Bgr first = test::pixelAt(result, 0, 0);
            EXPECT_EQ(result,
                      test::makeSolidPicture(result.width(), result.height(), first[0], first[1], first[2]))
                << effect.cliName;
        }
    }
    setSprayGeneratorState(savedState);
}

} // namespace
} // namespace vistrel
