/*
 * Formats each figure of the probe as a fixed prefix followed by a number, a not-available mark or
 * a measuring mark. Numbers are first made with QString::number, which ignores the locale, and
 * then pass through withLocaleSeparator. The functions keep no state and can be called in any
 * order.
 */
#include "readout_texts.h"

#include "core/probe_texts.h"

namespace vistrel {

namespace {
// Digits come out as ASCII; only the decimal separator follows the locale.
QString withLocaleSeparator(QString text, const QLocale& locale) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // A text without a point, such as "150", goes back unchanged.
    if (point >= 0)
        text.replace(point, 1, locale.decimalPoint());
    return text;
}

// The shortest text of value with at most 15 significant digits, never in exponent form.
QString generalText(double value) {
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Only far outside the range of ratios that whole kilobytes give; write it out.
        text = QString::number(value, 'f', 15);
        // Zeros are cut only behind a point, since those of a whole number count:
        // "0.000000050000000" becomes "0.00000005".
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    return text;
}
} // namespace

QString qualityText(int position) {
    return QLatin1String(probe_texts::kQualityPrefix) + QString::number(position) + QLatin1Char('%');
}

std::optional<QString> ratioText(int inputKb, int outputKb, const QLocale& locale) {
    if (inputKb == 0 || outputKb == 0)
        return std::nullopt;
    // The conversion comes before the division, which between ints would drop the fraction.
    const double ratio = double(inputKb) / double(outputKb) * 100;
    // The cut truncates and does not round: 2 / 3 gives 66.6666666666667, shown as "66.66%  ".
    QString text = withLocaleSeparator(generalText(ratio), locale).left(5) + QStringLiteral("%  ");
    // The cut can end right on the separator: with a decimal comma, 2469 / 200 gives "1234,5", cut
    // to "1234,", and the comma goes here.
    const qsizetype commaPercent = text.indexOf(QStringLiteral(",%"));
    if (commaPercent >= 0)
        text.replace(commaPercent, 2, QStringLiteral("%"));
    return QLatin1String(probe_texts::kRatioPrefix) + text;
}

QString differenceText(double difference, const QLocale& locale) {
    return QLatin1String(probe_texts::kDifferencePrefix) +
           withLocaleSeparator(QString::number(difference, 'f', 2), locale) + QLatin1Char('%');
}

QString ssimText(std::optional<double> ssim, const QLocale& locale) {
    // Rounded to four decimals, so 0.99996 reads 1.0000 although the pictures differ.
    const QString figure = ssim ? withLocaleSeparator(QString::number(*ssim, 'f', 4), locale)
                                : QLatin1String(probe_texts::kNotAvailable);
    return QLatin1String(probe_texts::kSsimPrefix) + figure;
}

QString scoreText(std::optional<double> score, const QLocale& locale) {
    const QString figure = score ? withLocaleSeparator(QString::number(*score, 'f', 2), locale)
                                 : QLatin1String(probe_texts::kNotAvailable);
    return QLatin1String(probe_texts::kScorePrefix) + figure;
}

QString scoreMeasuringText() {
    return QLatin1String(probe_texts::kScorePrefix) + QLatin1String(probe_texts::kMeasuring);
}

QString ssimMeasuringText() {
    return QLatin1String(probe_texts::kSsimPrefix) + QLatin1String(probe_texts::kMeasuring);
}

QString ratioPendingText() {
    return QLatin1String(probe_texts::kRatioPrefix) + QLatin1String(probe_texts::kMeasuring);
}

QString differencePendingText() {
    return QLatin1String(probe_texts::kDifferencePrefix) + QLatin1String(probe_texts::kMeasuring);
}

SizeColour sizeColour(int inputKb, int outputKb) {
    // Equality is tested first, so the comparison below only has to tell smaller from larger.
    if (inputKb == outputKb)
        return SizeColour::Yellow;
    return inputKb > outputKb ? SizeColour::Lime : SizeColour::Red;
}

} // namespace vistrel
