// The texts of a batch run, the error log's bytes and the effect entries of the chooser.
#include "batch/batch_report.h"
#include "batch/batch_job.h"
#include "batch/effect_entries.h"
#include "batch/file_names.h"

#include <gtest/gtest.h>

namespace vistrel::batch {
namespace {

// A name that holds a line break would otherwise end its line in error.log and start one that
// reads like the program's own.
TEST(BatchTexts, NamesInLogLinesCannotBreakOrForgeThem) {
    struct Case {
        QString name;
        const char* shown;
    };
    const Case cases[] = {
        {QStringLiteral("/in/a.jpg"), "/in/a.jpg"},
        {QStringLiteral("/in/x\n[ERROR][FILE NOT FOUND]/etc/y.jpg"), "/in/x\\x0A[ERROR][FILE NOT FOUND]/etc/y.jpg"},
        {QStringLiteral("/in/cr\r.jpg"), "/in/cr\\x0D.jpg"},
        {QStringLiteral("/in/tab\t\x7f.jpg"), "/in/tab\\x09\\x7F.jpg"},
        {QString::fromUtf8("/in/nel\u0085ls\u2028ps\u2029.jpg"), "/in/nel\\x85ls\\u2028ps\\u2029.jpg"},
        {QString::fromUtf8("/in/caf\u00e9\u00a0.jpg"), "/in/caf\u00e9\u00a0.jpg"},
        {nameFromBytes("/in/caf\xe9.jpg"), nullptr}, // a kept byte: as it was
    };
    for (const Case& c : cases) {
        // A null `shown` means the name must come through unchanged. That row holds the lone byte
        // 0xE9, which is not valid UTF-8, so fromUtf8 could not spell the expected text.
        const QString shown = c.shown ? QString::fromUtf8(c.shown) : c.name;
        EXPECT_EQ(errorLine(QStringLiteral("UNABLE TO SAVE"), c.name), QStringLiteral("[ERROR][UNABLE TO SAVE]") + shown);
        EXPECT_EQ(warningLine(QStringLiteral("W"), c.name), QStringLiteral("[WARNING][W]") + shown);
        // One line in must give one CR LF out. A raw carriage return left over from /in/cr\r.jpg
        // would raise the second count to 2.
        const QByteArray log = errorLogBytes({errorLine(QStringLiteral("S"), c.name)});
        EXPECT_EQ(log.count('\n'), 1) << log.toStdString();
        EXPECT_EQ(log.count('\r'), 1) << log.toStdString();
    }
}

TEST(BatchTexts, RatioNumber) {
    struct Case {
        std::int64_t input, output;
        const char* expected;
    };
    // The figure is input * 100 / output, rounded to the nearest whole number: 2 and 3 give 66.7,
    // so 67. 1 and 200 give 0.5, which rounds up to 1, while 1 and 201 stay below a half, and a
    // figure of 0 becomes empty text. A zero on either side gives empty text too.
    const Case cases[] = {{1000, 250, "400"}, {0, 250, ""}, {1000, 0, ""}, {1, 201, ""},
                          {1, 200, "1"},      {3, 2, "150"},  {1, 3, "33"},  {2, 3, "67"}};
    for (const Case& c : cases)
        EXPECT_EQ(ratioNumber(c.input, c.output), QLatin1String(c.expected)) << c.input << "/" << c.output;
    // With no figure to show, the rest of the sentence stays, down to the bare percent sign.
    EXPECT_EQ(ratioText(0, 5), QStringLiteral("Total compression ratio: %"));
}

TEST(BatchTexts, ElapsedProgressStatusAndClosing) {
    // Milliseconds are cut to whole seconds, not rounded: 5999 gives 5. Seconds have at least two
    // digits, and the minutes part is left out while it would be 0.
    EXPECT_EQ(elapsedText(5999), QStringLiteral("05 sec."));
    EXPECT_EQ(elapsedText(75000), QStringLiteral("1 min. 15 sec."));
    // 3725000 ms are 3725 s, that is 62 * 60 + 5. Minutes run on past 60 because there is no hours
    // part.
    EXPECT_EQ(elapsedText(3725000), QStringLiteral("62 min. 05 sec."));
    EXPECT_EQ(elapsedText(0), QStringLiteral("00 sec."));
    EXPECT_EQ(progressText(10, 10), QStringLiteral("Progress: 10/9"));
    EXPECT_EQ(statusText(2), QStringLiteral("Compression in progress, 2 errors"));
    EXPECT_EQ(completedText(0), QStringLiteral("Compression in completed with 0 errors"));
    EXPECT_EQ(closingText(QStringLiteral("10"), QStringLiteral("05 sec."), false),
              QStringLiteral("Done 10 pictures in 05 sec."));
    EXPECT_EQ(closingText(QStringLiteral("3"), QStringLiteral("01 sec."), true),
              QStringLiteral("Done 3 pictures in 01 sec.\r\n\r\nInformation about errors was saved to "
                             "\"error.log\"\r\n\r\nView errors?"));
}

TEST(BatchTexts, ErrorLogEndsEveryLineWithCrLf) {
    EXPECT_EQ(errorLogBytes({QStringLiteral("[ERROR][RESIZING]/a"), QStringLiteral("[ERROR][NOT JPG!]/b")}),
              QByteArray("[ERROR][RESIZING]/a\r\n[ERROR][NOT JPG!]/b\r\n"));
}

TEST(EffectEntries, BuildParseAndNormalise) {
    // Items 0, 5 and 6 take no amount, so the 77 and the 9s passed here must not show up in the
    // text. Items 1 and 4 put theirs after a bar, even when it is 0.
    EXPECT_EQ(effectEntry(0, 77), QStringLiteral("Black&White"));
    EXPECT_EQ(effectEntry(1, 128), QStringLiteral("Contrast|128"));
    EXPECT_EQ(effectEntry(4, 0), QStringLiteral("Saturation|0"));
    EXPECT_EQ(effectEntry(5, 9), QStringLiteral("Rotate 90CW"));
    EXPECT_EQ(effectEntry(6, 9), QStringLiteral("Rotate 90CCW"));

    const std::optional<EditableEntry> edit = editableEntry(QStringLiteral("lightness|40"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->item, 2);
    EXPECT_EQ(edit->amount, 40);
    // Nothing to edit here: a rotation has no amount, and Blur is not a known effect even though
    // its entry is well formed.
    EXPECT_FALSE(editableEntry(QStringLiteral("Rotate 90CW")));
    EXPECT_FALSE(editableEntry(QStringLiteral("Blur|3")));

    // Normalising restores the chooser's own spelling and drops leading zeros, so two ways of
    // writing one effect end up as the same text.
    EXPECT_EQ(normalisedEntry(QStringLiteral("contrast|040")), QStringLiteral("Contrast|40"));
    EXPECT_EQ(normalisedEntry(QStringLiteral("rotate 90ccw")), QStringLiteral("Rotate 90CCW"));
    // Refused are a missing, empty, negative or too large amount (256), an amount on an effect
    // that takes none, an unknown name, and the caption spelling with the degree sign.
    for (const char* bad : {"Contrast", "Contrast|256", "Contrast|-1", "Contrast|", "Black&White|3", "Blur|3",
                            "Rotate 90° CW"})
        EXPECT_FALSE(normalisedEntry(QString::fromUtf8(bad))) << bad;
}

TEST(EffectEntries, ListCaptionsGiveNameAndAmount) {
    const std::pair<const char*, const char*> cases[] = {
        {"Contrast|70", "Contrast 70"},
        {"saturation|0", "Saturation 0"},
        {"Black&White", "Black&White"},
        {"Rotate 90CCW", "Rotate 90\u00b0 CCW"},
        // Entries the chooser would not write are shown as they are, never dropped.
        {"Blur|3", "Blur|3"},
        {"Contrast", "Contrast"},
        {"Rotate 90CW|5", "Rotate 90CW|5"},
    };
    // Both sides go through fromUtf8 because the degree sign takes two bytes in UTF-8.
    for (const auto& [entry, caption] : cases)
        EXPECT_EQ(entryCaption(QString::fromUtf8(entry)), QString::fromUtf8(caption)) << entry;
}

} // namespace
} // namespace vistrel::batch
