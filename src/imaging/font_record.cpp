#include "font_record.h"

#include "core/error.h"
#include "core/safe_file.h"

#include <QStringList>

#include <limits>
#include <optional>

namespace vistrel {

namespace {

constexpr char kSectionName[] = "font";
constexpr char kKeyName[] = "Font";
constexpr char kEmptyRecord[] = ",,,,";
// A font record file is a few dozen bytes; anything beyond this is not read.
constexpr qint64 kMaxIniBytes = 1 << 20;

// Trims spaces and control characters (everything up to U+0020) from both ends.
QString trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin).toString();
}

// A whole 32-bit integer: decimal with an optional sign, or hexadecimal after "$" or "0x".
std::optional<std::int32_t> parseInteger(const QString& text) {
    QStringView digits(text);
    bool negative = false;
    if (!digits.isEmpty() && (digits[0] == u'-' || digits[0] == u'+')) {
        negative = digits[0] == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty() || digits[0] == u'-' || digits[0] == u'+')
        return std::nullopt;
    bool ok = false;
    const qlonglong magnitude = digits.toLongLong(&ok, base);
    if (!ok || magnitude < 0)
        return std::nullopt;
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

// Cuts the next comma-terminated field off the front of `rest`; nothing when there is no comma.
std::optional<QString> takeField(QString& rest) {
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    QString field = trimmed(QStringView(rest).left(comma));
    rest.remove(0, comma + 1);
    return field;
}

// Applies one integer field: empty leaves the value, an invalid number keeps it.
template <typename Apply> void applyInteger(const QString& field, Apply apply) {
    if (field.isEmpty())
        return;
    if (const std::optional<std::int32_t> value = parseInteger(field))
        apply(*value);
}

// The file lives in the program folder, which others may be able to write: it is read as a
// private file, so a FIFO or a link planted at its name reads as no record.
QByteArray readBytes(const QString& iniPath) {
    try {
        const Bytes bytes = readPrivateFile(iniPath, kMaxIniBytes);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    } catch (const Error&) {
        return {};
    }
}

QStringList splitLines(QByteArray bytes) {
    if (bytes.isEmpty())
        return {};
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

// The name of a section header line "[name]", or nothing for any other line.
std::optional<QString> sectionName(const QString& line) {
    const QString t = trimmed(line);
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return std::nullopt;
    return trimmed(QStringView(t).mid(1, t.size() - 2));
}

// The key of a "key=value" line, or nothing.
std::optional<QString> keyOf(const QString& line) {
    const QString t = trimmed(line);
    if (t.startsWith(u';') || t.startsWith(u'#'))
        return std::nullopt;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return trimmed(QStringView(line).left(equals));
}

bool sameName(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void applyFontRecord(const QString& recordValue, StampFont& font) {
    QString rest = recordValue;

    const std::optional<QString> name = takeField(rest);
    if (!name)
        return;
    if (!name->isEmpty())
        font.face = *name;

    const std::optional<QString> charset = takeField(rest);
    if (!charset)
        return;
    // A character set is one byte: the low byte of the number counts.
    applyInteger(*charset, [&](std::int32_t v) { font.charset = int(std::uint32_t(v) & 0xFF); });

    const std::optional<QString> colour = takeField(rest);
    if (!colour)
        return;
    applyInteger(*colour, [&](std::int32_t v) { font.colour = v; });

    const std::optional<QString> size = takeField(rest);
    if (!size)
        return;
    // A size below one point names no drawable font and counts as invalid.
    applyInteger(*size, [&](std::int32_t v) {
        if (v > 0)
            font.pointSize = v;
    });

    // Only the four style bits mean something; higher bits are dropped.
    applyInteger(trimmed(rest), [&](std::int32_t v) { font.style = int(std::uint32_t(v) & 0xF); });
}

QString fontRecordValueOfIniText(const QByteArray& iniText) {
    bool inSection = false;
    for (const QString& line : splitLines(iniText.left(kMaxIniBytes))) {
        if (const std::optional<QString> section = sectionName(line)) {
            if (inSection)
                break; // the first "font" section is the one that counts
            inSection = sameName(*section, kSectionName);
            continue;
        }
        if (!inSection)
            continue;
        const std::optional<QString> key = keyOf(line);
        if (!key || !sameName(*key, kKeyName))
            continue;
        QString value = trimmed(QStringView(line).mid(line.indexOf(u'=') + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QLatin1String(kEmptyRecord);
}

QString readFontRecordValue(const QString& iniPath) {
    return fontRecordValueOfIniText(readBytes(iniPath));
}

void readFontRecord(const QString& iniPath, StampFont& font) {
    applyFontRecord(readFontRecordValue(iniPath), font);
}

QString fontRecordValue(const StampFont& font) {
    // Joined by hand: a face may itself contain "%1"-like text that QString::arg would replace.
    return font.face + u',' + QString::number(font.charset) + u',' + QString::number(font.colour) + u',' +
           QString::number(font.pointSize) + u',' + QString::number(font.style);
}

void writeFontRecord(const QString& iniPath, const StampFont& font) {
    const QString entry = QLatin1String(kKeyName) + u'=' + fontRecordValue(font);

    QStringList lines = splitLines(readBytes(iniPath));
    while (!lines.isEmpty() && trimmed(lines.back()).isEmpty())
        lines.removeLast();

    // Replace the key in the first "font" section, or add it at the section's end, or add the
    // section at the end of the file.
    qsizetype sectionLine = -1;
    qsizetype insertAt = -1;
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size() && !replaced; ++i) {
        if (const std::optional<QString> section = sectionName(lines[i])) {
            if (sectionLine >= 0)
                break;
            if (sameName(*section, kSectionName))
                sectionLine = insertAt = i + 1;
            continue;
        }
        if (sectionLine < 0)
            continue;
        if (const std::optional<QString> key = keyOf(lines[i]); key && sameName(*key, kKeyName)) {
            lines[i] = entry;
            replaced = true;
        } else if (!trimmed(lines[i]).isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!replaced) {
        if (sectionLine >= 0) {
            lines.insert(insertAt, entry);
        } else {
            if (!lines.isEmpty())
                lines << QString();
            lines << u'[' + QLatin1String(kSectionName) + u']' << entry;
        }
    }

    // Written as a private file (exclusive create, mode 0600, renamed into place), so a link
    // planted at the name is replaced rather than followed, and a FIFO there is left alone.
    const QByteArray text = (lines.join(u'\n') + u'\n').toUtf8();
    try {
        writePrivateFile(iniPath, ByteView(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                           std::size_t(text.size())));
    } catch (const Error&) {
        throw Error("Unable to write to " + iniPath.toStdString());
    }
}

QFont toQFont(const StampFont& font) {
    QFont result;
    if (!font.face.isEmpty())
        result.setFamily(font.face);
    result.setPointSize(font.pointSize > 0 ? font.pointSize : 8);
    result.setBold(font.style & kStyleBold);
    result.setItalic(font.style & kStyleItalic);
    result.setUnderline(font.style & kStyleUnderline);
    result.setStrikeOut(font.style & kStyleStrikeOut);
    return result;
}

void takeQFont(const QFont& chosen, StampFont& font) {
    font.face = chosen.family();
    if (chosen.pointSizeF() > 0)
        font.pointSize = qMax(1, qRound(chosen.pointSizeF()));
    else if (chosen.pixelSize() > 0)
        font.pointSize = qMax(1, qRound(chosen.pixelSize() * 72.0 / 96.0));
    font.style = (chosen.bold() ? kStyleBold : 0) | (chosen.italic() ? kStyleItalic : 0) |
                 (chosen.underline() ? kStyleUnderline : 0) | (chosen.strikeOut() ? kStyleStrikeOut : 0);
}

QColor textColour(const StampFont& font) {
    return toQColor(font.colour);
}

} // namespace vistrel
