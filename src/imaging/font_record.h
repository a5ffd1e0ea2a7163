#pragma once
// The font of the copyright stamp and its record, the one-line value of section "font", key
// "Font" of an INI file (the program keeps it as "font.ini" in its program folder; callers pass
// the path): five comma-separated fields
// name,charset,color,size,style (for example "Arial,0,255,14,1" is 14-point bold red Arial).
#include "core/safe_file.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>

#include "imaging/contrast_colour.h"

namespace vistrel {

inline constexpr int kStyleBold = 1;
inline constexpr int kStyleItalic = 2;
inline constexpr int kStyleUnderline = 4;
inline constexpr int kStyleStrikeOut = 8;

// The state of a stamping font. It starts as the toolkit's default font: default face, default
// character set, 8 points, the system's window-text colour (black), no style.
struct StampFont {
    QString face;                            // empty: the toolkit's default face
    int charset = 1;                         // 0..255; kept and written back, not used for drawing
    std::int32_t colour = kWindowTextColour; // 0x00BBGGRR, or a negative system colour
    int pointSize = 8;
    int style = 0; // kStyleBold | kStyleItalic | kStyleUnderline | kStyleStrikeOut
    bool operator==(const StampFont& other) const = default;
};

// Applies a record value to the font, field by field, stopping at the first missing comma:
// name, charset, colour and size each need the comma after them, the style is the rest.
// Fields are trimmed of spaces and control characters; an empty field changes nothing, and a
// field that is not an integer (or a size below 1 point) keeps the current value. The charset
// keeps the low byte of its number, the style its four low bits. Never fails.
void applyFontRecord(const QString& recordValue, StampFont& font);

// The raw value of the record in an INI file; ",,,," when the file, the section or the key is
// missing or unreadable. A value in double or single quotes loses them.
QString readFontRecordValue(const QString& iniPath);
// The same for the text of an INI file (only its first MiB is looked at).
QString fontRecordValueOfIniText(const QByteArray& iniText);
// readFontRecordValue + applyFontRecord.
void readFontRecord(const QString& iniPath, StampFont& font);

namespace font_record_texts {
inline constexpr char kNotARegularFile[] =
    "The font record %1 is not a regular file; the stamp is drawn with the default font.";
} // namespace font_record_texts

// What the user is told when something other than a regular file (a FIFO, a device, a folder, a
// link) sits at the record's name, which then reads as no record; empty otherwise. Looked at
// without opening it. Inline, so that vistrel-cli's engine, which draws no text, can tell it.
inline QString fontRecordNotice(const QString& iniPath) {
    if (!holdsOtherThanAFile(iniPath))
        return {};
    return QString::fromLatin1(font_record_texts::kNotARegularFile).arg(iniPath);
}

// The record value of a font: its five fields joined by single commas, no spaces.
QString fontRecordValue(const StampFont& font);
// Stores the font's record in the INI file, keeping the file's other sections and keys.
// Throws Error("Unable to write to <file>") when the file cannot be written.
void writeFontRecord(const QString& iniPath, const StampFont& font);

// The font as a QFont in points (face, size, style; the colour is separate).
QFont toQFont(const StampFont& font);
// Takes face, size and style of a QFont (a chosen font); colour and character set stay.
void takeQFont(const QFont& chosen, StampFont& font);
// The font's colour as RGB (system colours resolved).
QColor textColour(const StampFont& font);

} // namespace vistrel
