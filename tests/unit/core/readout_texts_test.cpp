/*
 * Checks the short texts and the colour used to report quality, size ratio, picture difference and
 * SSIM. The functions that print fractions take the locale as an argument, so the tests pass a
 * German one with a decimal comma and a US one with a decimal point and compare whole strings.
 */
#include "core/probe_texts.h"
#include "core/readout_texts.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vistrel {
namespace {

const QLocale kComma(QLocale::German, QLocale::Germany);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);

TEST(QualityText, ShowsThePositionInPercent) {
    EXPECT_EQ(qualityText(74), "Quality: 74%");
    EXPECT_EQ(qualityText(0), "Quality: 0%");
    EXPECT_EQ(qualityText(100), "Quality: 100%");
}

TEST(RatioText, KeepsFiveCharactersOfTheRatioInTheLocalesForm) {
    const struct {
        int input, output;
        const char* comma; // after "Compression ratio: "
        const char* point;
    } cases[] = {
        {500, 100, "500%  ", "500%  "},
        {1000, 300, "333,3%  ", "333.3%  "}, // 333.333...
        {2469, 200, "1234%  ", "1234.%  "},  // 1234.5: a comma at the end is dropped, a point is not
        {10000, 3, "33333%  ", "33333%  "},  // six integer digits lose the last one
        {100, 100, "100%  ", "100%  "},
        {1, 8, "12,5%  ", "12.5%  "}, // a comma inside the five characters stays
        {1, 3, "33,33%  ", "33.33%  "},
        {123456, 1, "12345%  ", "12345%  "}, // no group separator
    };
    // The ratio is input over output in percent, cut to five characters with the separator
    // counted, not rounded: 2469/200 is 1234.5, which leaves "1234." in the US form. The two
    // trailing spaces belong to the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.input) + "/" + std::to_string(c.output));
        EXPECT_EQ(ratioText(c.input, c.output, kComma), QString("Compression ratio: ") + c.comma);
        EXPECT_EQ(ratioText(c.input, c.output, kPoint), QString("Compression ratio: ") + c.point);
    }
}

// A zero input could be divided, yet it gives no text either, just like a zero output.
TEST(RatioText, NothingWhenEitherSizeIsZero) {
    EXPECT_EQ(ratioText(0, 100, kPoint), std::nullopt);
    EXPECT_EQ(ratioText(100, 0, kPoint), std::nullopt);
    EXPECT_EQ(ratioText(0, 0, kComma), std::nullopt);
}

TEST(DifferenceText, TwoDecimalsWithTheLocalesSeparatorAndNoGrouping) {
    // The distance between two colours whose three channels each differ by 255: sqrt(195075),
    // about 441.67. The percent sign is simply appended, so values above 100 are expected.
    const double blackAgainstWhite = std::sqrt(3.0 * 255 * 255);
    const struct {
        double value;
        const char* comma;
        const char* point;
    } cases[] = {
        {0.0, "0,00", "0.00"}, {blackAgainstWhite, "441,67", "441.67"}, {0.004, "0,00", "0.00"},
        {2.5, "2,50", "2.50"}, {12345.678, "12345,68", "12345.68"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(differenceText(c.value, kComma),
                  QString("Input/Output visual diference: ") + c.comma + "%");
        EXPECT_EQ(differenceText(c.value, kPoint),
                  QString("Input/Output visual diference: ") + c.point + "%");
    }
}

TEST(SsimText, FourDecimalsWithTheLocalesSeparatorOrNotAvailable) {
    EXPECT_EQ(ssimText(0.98765, kComma), QString("SSIM: 0,9877"));
    EXPECT_EQ(ssimText(1.0, kPoint), QString("SSIM: 1.0000"));
    // 0.00004 is under half a unit of the fourth decimal, so it rounds down to zero.
    EXPECT_EQ(ssimText(0.00004, kPoint), QString("SSIM: 0.0000"));
    EXPECT_EQ(ssimText(std::nullopt, kComma), QString("SSIM: N/A"));
}

TEST(SizeColour, EqualIsYellowSmallerOutputLimeLargerRed) {
    // The rows with a zero size still get a colour, although ratioText has no text for them.
    const struct {
        int input, output;
        SizeColour expected;
    } cases[] = {
        {500, 100, SizeColour::Lime}, {100, 100, SizeColour::Yellow}, {100, 120, SizeColour::Red},
        {0, 0, SizeColour::Yellow},   {0, 1, SizeColour::Red},        {1, 0, SizeColour::Lime},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizeColour(c.input, c.output), c.expected) << c.input << " vs " << c.output;
}

} // namespace
} // namespace vistrel
