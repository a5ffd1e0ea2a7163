#pragma once
// The texts a batch run shows and the error log it leaves: the same for the batch window and
// for vistrel-cli.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vistrel::batch {

namespace report_texts {
inline constexpr char kProgress[] = "Progress: ";
inline constexpr char kRatio[] = "Total compression ratio: ";
inline constexpr char kInProgress[] = "Compression in progress, ";
inline constexpr char kCompleted[] = "Compression in completed with ";
inline constexpr char kErrors[] = " errors";
inline constexpr char kAborted[] = "Aborted by user.";
inline constexpr char kDone[] = "Done ";
inline constexpr char kPicturesIn[] = " pictures in ";
inline constexpr char kViewErrors[] =
    "\r\n\r\nInformation about errors was saved to \"error.log\"\r\n\r\nView errors?";
} // namespace report_texts

// The ratio number of the totals in kilobytes: input x 100 / output rounded to the nearest whole
// number (halves away from zero); empty when either total is 0 or the value is below 0.5.
QString ratioNumber(std::int64_t inputKb, std::int64_t outputKb);
// "Total compression ratio: " + ratio number + "%".
QString ratioText(std::int64_t inputKb, std::int64_t outputKb);
// "Progress: " + index + "/" + (count - 1).
QString progressText(int index, int count);
// "Compression in progress, " + errors + " errors".
QString statusText(int errors);
// "Compression in completed with " + errors + " errors".
QString completedText(int errors);
// "05 sec.", "1 min. 15 sec.", "62 min. 05 sec." for whole seconds of the milliseconds.
QString elapsedText(std::int64_t milliseconds);
// The closing message: "Done <count> pictures in <elapsed>", with the question about the error
// log when there were errors.
QString closingText(const QString& fileCount, const QString& elapsed, bool withErrors);

// The log's bytes: every line ended by CR LF, in the system's 8-bit encoding (names that are not
// valid UTF-8 keep their own bytes, see file_names.h).
QByteArray errorLogBytes(const QStringList& lines);
// "error.log" in the program folder.
QString defaultErrorLogPath();
// Writes the log to the program folder's "error.log" as a private file (created anew, mode 0600,
// never through a symlink), replacing an earlier log of ours. Throws Error on failure.
void writeErrorLog(const QString& path, const QStringList& lines);
// Writes the log to a file the user named (replacing it atomically). Throws Error on failure.
void writeErrorLogTo(const QString& path, const QStringList& lines);

// What a finished run leaves behind, the same for the batch window and for vistrel-cli: the
// error lines saved to the log when there are any, and the closing texts.
struct RunReport {
    QStringList errorLines;
    QString logPath;       // the log written (or whose write failed); empty without error lines
    QString logFailure;    // the write's message when it failed
    QString closing;       // "Done <count> pictures in <elapsed>"
    QString closingAsking; // the same with the question about the log when there are error lines
};

// Saves the lines (when there are any) to logPath, replacing it atomically, or, when logPath is
// empty, to the program folder's "error.log" as a private file; and makes the closing texts.
// A failed write is reported in logFailure, never thrown: the run still ends in order.
RunReport finishRunReport(const QStringList& errorLines, const QString& fileCount, const QString& elapsed,
                          const QString& logPath = {});

} // namespace vistrel::batch
