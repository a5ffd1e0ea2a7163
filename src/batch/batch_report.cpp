/*
 * Turns a run's counts, sizes and error lines into the texts shown to the user and into the bytes
 * of the error log. The text functions are pure, and finishRunReport ties them together at the end
 * of a run, choosing between the two log writers by whether a path was given.
 */
#include "batch/batch_report.h"

#include "batch/file_names.h"
#include "core/app_paths.h"
#include "core/safe_file.h"

#include <QByteArray>

#include <cmath>
#include <exception>

namespace vistrel::batch {

using namespace report_texts;

QString ratioNumber(std::int64_t inputKb, std::int64_t outputKb) {
    // A zero output would otherwise be a division by zero. Totals of 2000 and 300 KB give 666.67,
    // hence "667"; 1 and 300 KB give 0.33, which would round to "0" and is left empty instead.
    if (inputKb == 0 || outputKb == 0)
        return {};
    const double value = double(inputKb * 100) / double(outputKb);
    if (value < 0.5)
        return {};
    return QString::number(std::int64_t(std::round(value)));
}

QString ratioText(std::int64_t inputKb, std::int64_t outputKb) {
    // With an empty number the percent sign still follows the label.
    return QLatin1String(kRatio) + ratioNumber(inputKb, outputKb) + QLatin1Char('%');
}

QString progressText(int index, int count) {
    return QLatin1String(kProgress) + QString::number(index) + QLatin1Char('/') + QString::number(count - 1);
}

QString statusText(int errors) {
    return QLatin1String(kInProgress) + QString::number(errors) + QLatin1String(kErrors);
}

QString completedText(int errors) {
    return QLatin1String(kCompleted) + QString::number(errors) + QLatin1String(kErrors);
}

QString elapsedText(std::int64_t milliseconds) {
    // Part seconds are cut off, not rounded, and a negative time counts as 0: 75900 ms is 75
    // seconds, shown as "1 min. 15 sec.". Minutes are not split into hours.
    const std::int64_t seconds = milliseconds < 0 ? 0 : milliseconds / 1000;
    const std::int64_t minutes = seconds / 60;
    const QString secondsPart = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (minutes == 0)
        return secondsPart + QLatin1String(" sec.");
    return QString::number(minutes) + QLatin1String(" min. ") + secondsPart + QLatin1String(" sec.");
}

QString closingText(const QString& fileCount, const QString& elapsed, bool withErrors) {
    QString text = QLatin1String(kDone) + fileCount + QLatin1String(kPicturesIn) + elapsed;
    if (withErrors)
        text += QLatin1String(kViewErrors);
    return text;
}

QByteArray errorLogBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += localBytes(line) + "\r\n";
    return bytes;
}

QString defaultErrorLogPath() {
    return paths::errorLogPath();
}

namespace {
// The view borrows the array's memory, so the array must outlive it; both writers therefore keep
// the bytes in a named local.
ByteView viewOf(const QByteArray& bytes) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}
} // namespace

void writeErrorLog(const QString& path, const QStringList& lines) {
    const QByteArray bytes = errorLogBytes(lines);
    writePrivateFile(path, viewOf(bytes));
}

void writeErrorLogTo(const QString& path, const QStringList& lines) {
    const QByteArray bytes = errorLogBytes(lines);
    writeFileAtomically(path, viewOf(bytes));
}

RunReport finishRunReport(const QStringList& errorLines, const QString& fileCount, const QString& elapsed,
                          const QString& logPath) {
    RunReport report;
    report.errorLines = errorLines;
    report.closing = closingText(fileCount, elapsed, false);
    // The question depends on the error lines alone, so a failed write shows only in logFailure.
    report.closingAsking = closingText(fileCount, elapsed, !errorLines.isEmpty());
    // A run without errors leaves logPath empty and does not touch a log from an earlier run.
    if (errorLines.isEmpty())
        return report;
    report.logPath = logPath.isEmpty() ? defaultErrorLogPath() : logPath;
    try {
        // This tests the parameter, not report.logPath, which is already filled in with the
        // default by now.
        if (logPath.isEmpty())
            writeErrorLog(report.logPath, errorLines);
        else
            writeErrorLogTo(report.logPath, errorLines);
    } catch (const std::exception& e) {
        report.logFailure = QString::fromUtf8(e.what());
    }
    return report;
}

} // namespace vistrel::batch
