/*
 * Picks effects for a batch's text entry by matching words in a lower-cased copy, from which the
 * amount is also read; the tests are independent, so one entry can run several effects in
 * sequence.
 */
#include "imaging/batch_effects.h"

#include "imaging/colour_effects.h"
#include "imaging/geometry_effects.h"
#include "imaging/tone_effects.h"

namespace vistrel {

namespace {

QString asciiLowerCase(const QString& text) {
    QString lower = text;
    for (QChar& c : lower)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return lower;
}

} // namespace

int batchEntryAmount(const QString& entry) {
    const qsizetype bar = entry.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return 0;
    bool ok = false;
    // Everything after the first bar must be the number: "contrast|-20" gives -20, but
    // "contrast|128|5" leaves "128|5" and gives 0.
    const int amount = entry.mid(bar + 1).toInt(&ok, 10);
    return ok ? amount : 0;
}

void applyBatchEffectEntry(Picture& picture, const QString& entry) {
    const QString name = asciiLowerCase(entry);
    const int amount = batchEntryAmount(name);
    if (name == QLatin1String("black&white"))
        blackWhite(picture);
    if (name.contains(QLatin1String("contrast")))
        contrast(picture, amount);
    if (name.contains(QLatin1String("lightness")))
        lightness(picture, amount);
    if (name.contains(QLatin1String("darkness")))
        darkness(picture, amount);
    if (name.contains(QLatin1String("saturation")))
        saturate(picture, amount);
    // "90ccw" does not contain "90cw", because a second c stands before the w, so a single turn
    // passes just one of these tests.
    if (name.contains(QLatin1String("90cw")))
        picture = rotateClockwise(picture);
    if (name.contains(QLatin1String("90ccw")))
        picture = rotateCounterClockwise(picture);
}

} // namespace vistrel
