#pragma once
// A bounded EXIF reader of our own. It reads the TIFF structure of a JPEG's "Exif" APP1 block
// (or of a whole TIFF / NEF file) and delivers:
//  - the EXIF text: one line per tag, "Title = value", in the order of the entries in the file,
//    each sub-directory's lines right after the line of the tag that points to it. Covered are
//    the main directory (IFD0), the EXIF directory, the SubIFDs directories, the
//    interoperability directory and the GPS directory; the thumbnail directory (IFD1) is left out;
//  - the EXIF version characters;
//  - the summary for the information message.
//
// Why our own reader: libexif files every entry into one of five fixed directories (losing
// where a sub-directory's pointer stood and dropping SubIFDs), and exiv2 hands out a flat list
// whose order is its own; neither gives the entries in file order with each sub-directory after
// its pointer. Every offset, count and size is checked against the block before it is read,
// each directory is read once (pointer loops are cut), nesting is limited, no more of a value
// is looked at than can be shown, the number of lines is capped and each block has a budget of
// bytes looked at, so a hostile block costs little.
#include "core/bytes.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace vistrel::exif {

// What the summary needs to know about the file itself.
struct FileFacts {
    QString fileName; // without folder
    qint64 size = 0;  // bytes
    QDateTime modified;
};

// The values of the summary, as the block stores them.
struct SummaryValues {
    std::optional<QString> dateTimeOriginal;
    std::optional<QString> dateTime;
    QString make;
    QString model;
    qint64 width = 0;
    qint64 height = 0;
    std::optional<std::pair<qint64, qint64>> exposureTime; // numerator, denominator
    std::optional<double> shutterSpeedValue;              // APEX value
    std::optional<double> apertureValue;                  // APEX value
    std::optional<double> focalLength;                    // mm
    std::optional<double> fNumber;
    std::optional<QString> iso; // the rating(s), joined by ", "
    qint64 flash = 0;
    std::optional<qint64> orientation; // 1..8
    QString lens;
    QString artist;
    QString copyright;
    // The position in degrees, south and west negative; set when both parts are recorded.
    std::optional<double> latitude;
    std::optional<double> longitude;
};

// "49.208556, 16.588889": the position in decimal degrees, as map sites and other programs
// take it; empty without a position.
QString positionText(const SummaryValues& values);

struct ExifRecord {
    bool hasExif = false; // an EXIF block was found (also when reading it then failed)
    QString error;        // the reading failure's description; empty when it was read
    QStringList lines;    // the EXIF text's lines, without the leading empty line
    QString version;      // ExifVersion's characters; empty when missing
    SummaryValues values;
    QStringList summary; // the summary's lines

    // The EXIF text as the reader delivers it: every line introduced by CR LF.
    QString text() const;
    // The summary as one text, lines separated by CR LF.
    QString summaryText() const;
};

enum class Container { None, Jpeg, Tiff };

// The container the file's extension asks for (compared in lower case): .jpg .jpeg .jpe read
// as JPEG, .tif .tiff .nef as TIFF, anything else has no EXIF.
Container containerFor(const QString& path);

// Reads the EXIF data from the bytes of a file whose container is known. The summary is
// composed from the facts with the locale's decimal separator and short date format. The
// cancel flag (when given) is read between entries; once set, reading stops and the record
// holds the error "Reading the EXIF data was cancelled".
ExifRecord readExif(ByteView fileBytes, Container container, const FileFacts& facts, const QLocale& locale,
                    const std::atomic<bool>* cancel = nullptr);

// The EXIF step for a file already read into memory: the container from the path's extension,
// the facts from the file system.
ExifRecord readExifFile(const QString& path, ByteView fileBytes, const QLocale& locale,
                        const std::atomic<bool>* cancel = nullptr);

// The summary lines of a record's values (or its error) for the file.
QStringList composeSummary(const ExifRecord& record, const FileFacts& facts, const QLocale& locale);

// The tag title rule: a blank before each capital A-Z that follows a character that is not a
// capital letter.
QString titleOf(const QString& tagName);

} // namespace vistrel::exif
