/*
 * Converts between a table index with an amount, the stored entry text and the text shown to a
 * user, with kBatchEffects as the one source of names. Reading is done at two levels of
 * strictness: normalisedEntry rejects whatever the chooser could not have written and spells the
 * rest anew through effectEntry, while editableEntry and entryCaption take looser text.
 */
#include "batch/effect_entries.h"

#include <QStringList>

namespace vistrel::batch {

QString effectEntry(int item, int amount) {
    if (item < 0 || item >= kBatchEffectCount)
        return {};
    const BatchEffectItem& chosen = kBatchEffects[item];
    QString entry = QString::fromUtf8(chosen.entry);
    if (chosen.hasAmount)
        entry += QLatin1Char('|') + QString::number(amount);
    return entry;
}

QString entryForms() {
    QStringList forms;
    for (const BatchEffectItem& item : kBatchEffects)
        forms << QString::fromUtf8(item.entry) + (item.hasAmount ? QStringLiteral("|N") : QString());
    return forms.join(QStringLiteral(", "));
}

// Neither hasAmount nor the range of the amount is checked here, and toInt gives 0 for text that
// is not a number, so "Contrast|abc" yields amount 0.
std::optional<EditableEntry> editableEntry(const QString& entry) {
    const qsizetype bar = entry.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return std::nullopt;
    const QString name = entry.left(bar);
    for (int item = 0; item < kBatchEffectCount; ++item) {
        if (name.compare(QString::fromUtf8(kBatchEffects[item].entry), Qt::CaseInsensitive) == 0)
            return EditableEntry{item, entry.mid(bar + 1).toInt()};
    }
    return std::nullopt;
}

QString entryCaption(const QString& entry) {
    const qsizetype bar = entry.indexOf(QLatin1Char('|'));
    const QString name = bar < 0 ? entry : entry.left(bar);
    for (const BatchEffectItem& item : kBatchEffects) {
        // The "|" must be there exactly when the item has an amount; a bare "Contrast" thus
        // matches nothing and comes back unchanged.
        if (name.compare(QString::fromUtf8(item.entry), Qt::CaseInsensitive) != 0 ||
            item.hasAmount != (bar >= 0))
            continue;
        QString caption = QString::fromUtf8(item.caption);
        if (item.hasAmount)
            caption += QLatin1Char(' ') + entry.mid(bar + 1);
        return caption;
    }
    return entry;
}

std::optional<QString> normalisedEntry(const QString& text) {
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    const QString name = bar < 0 ? text : text.left(bar);
    for (int item = 0; item < kBatchEffectCount; ++item) {
        const BatchEffectItem& candidate = kBatchEffects[item];
        if (name.compare(QString::fromUtf8(candidate.entry), Qt::CaseInsensitive) != 0)
            continue;
        if (!candidate.hasAmount)
            return bar < 0 ? std::optional<QString>(effectEntry(item, 0)) : std::nullopt;
        if (bar < 0)
            return std::nullopt;
        const QString digits = text.mid(bar + 1);
        // Three digits at most keep toInt far from overflow, and the digit check shuts out the
        // sign and spaces toInt would accept. "+70" fails, while "070" passes and is written back
        // as "Contrast|70".
        bool ok = !digits.isEmpty() && digits.size() <= 3;
        for (const QChar c : digits)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int amount = ok ? digits.toInt() : -1;
        if (amount < 0 || amount > kMaxBatchEffectAmount)
            return std::nullopt;
        return effectEntry(item, amount);
    }
    return std::nullopt;
}

} // namespace vistrel::batch
