/*
 * Runs a batch entry by reading its amount once and testing its lower-cased text against the whole
 * effect table, so one entry can run several effects on the same picture.
 */
#include "imaging/batch_effects.h"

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
    const int amount = entry.mid(bar + 1).toInt(&ok, 10);
    return ok ? amount : 0;
}

void applyBatchEffectEntry(Picture& picture, const QString& entry) {
    const QString name = asciiLowerCase(entry);
    const int amount = batchEntryAmount(name);
    Picture scratch; // none of the batch's effects writes into it
    // The loop goes on after a match: "lightness contrast|10" runs Contrast first and then
    // Lightness, both with 10.
    for (const BatchEffectItem& item : kBatchEffects) {
        const QLatin1String match(item.match);
        if (item.wholeEntry ? name == match : name.contains(match))
            applyEffect(item.effect, picture, item.hasAmount ? amount : 0, scratch);
    }
}

} // namespace vistrel
