/*
 * Maps file name bytes to QString and back without loss. Decoding tries a strict UTF-8 sequence at
 * each position and stores a byte that starts none as a lone low surrogate; encoding looks for
 * those surrogates and writes the single bytes again. The two directions agree because the decoder
 * refuses UTF-8 encoded surrogates, so a lone one in a decoded name can stand for nothing but a
 * kept byte. A proper surrogate pair must therefore be recognised before a unit is tested for
 * being kept.
 */
#include "batch/file_names.h"

#include <algorithm>

namespace vistrel::batch {

namespace {

// ASCII bytes are valid by themselves, so just 0x80 to 0xFF ever need keeping, which gives these
// 128 units.
constexpr char16_t kKeptFirst = 0xDC80;
constexpr char16_t kKeptLast = 0xDCFF;

bool isKept(char16_t unit) {
    return unit >= kKeptFirst && unit <= kKeptLast;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at` (overlong forms, surrogates and values beyond
// U+10FFFF are not valid), 0 when there is none, and the code point it spells.
int validSequence(const QByteArray& bytes, qsizetype at, char32_t& codePoint) {
    // char may be signed, and a negative value would spoil the mask tests and comparisons below.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(at);
    int length = 0;
    // The smallest code point that needs this many bytes. C0 AF decodes to 0x2F, which is below
    // 0x80, and is refused as overlong.
    char32_t minimum = 0;
    if (first < 0x80) {
        codePoint = first;
        return 1;
    } else if ((first & 0xE0) == 0xC0) {
        length = 2;
        codePoint = first & 0x1F;
        minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        codePoint = first & 0x0F;
        minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        codePoint = first & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid, and this test also keeps the loop
    // below inside the array.
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(byte(at + i)))
            return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString nameFromBytes(const QByteArray& bytes) {
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        const int length = validSequence(bytes, at, codePoint);
        if (length == 0) {
            // 0xE9 becomes 0xDC80 + 0x69 = 0xDCE9. The subtraction cannot go negative, as bytes
            // below 0x80 were accepted above. One byte is consumed, so the next one gets its own
            // try as the start of a sequence.
            name += QChar(char16_t(kKeptFirst + (static_cast<unsigned char>(bytes[at]) - 0x80)));
            ++at;
            continue;
        }
        // Beyond 0xFFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which splits
        // into 0xD83D and 0xDE00.
        if (codePoint >= 0x10000) {
            const char32_t high = 0xD800 + ((codePoint - 0x10000) >> 10);
            const char32_t low = 0xDC00 + ((codePoint - 0x10000) & 0x3FF);
            name += QChar(char16_t(high));
            name += QChar(char16_t(low));
        } else {
            name += QChar(char16_t(codePoint));
        }
        at += length;
    }
    return name;
}

bool holdsRawBytes(const QString& name) {
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name[i].unicode();
        // The low half of a real pair can fall in the kept range too, so both halves are skipped
        // together.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(name[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (isKept(unit))
            return true;
    }
    return false;
}

namespace {

// Converts the runs of ordinary text with `plain` and writes kept bytes as they are.
template <typename Plain>
QByteArray convert(const QString& text, Plain plain) {
    if (!holdsRawBytes(text))
        return plain(text);
    QByteArray bytes;
    QString run;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        const bool pair =
            QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode());
        if (!pair && isKept(unit)) {
            // The ordinary text gathered so far goes out first, which keeps the bytes in order.
            // Handing whole runs to the encoder also leaves surrogate pairs in one piece.
            bytes += plain(run);
            run.clear();
            bytes += char(0x80 + (unit - kKeptFirst));
            continue;
        }
        run += text[i];
        if (pair)
            run += text[++i];
    }
    bytes += plain(run);
    return bytes;
}

} // namespace

QByteArray bytesOfName(const QString& name) {
    return convert(name, [](const QString& run) { return run.toUtf8(); });
}

QByteArray localBytes(const QString& text) {
    return convert(text, [](const QString& run) { return run.toLocal8Bit(); });
}

QString withControlsEscaped(const QString& name) {
    const auto isControl = [](char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029; };
    if (std::none_of(name.cbegin(), name.cend(), [&](QChar c) { return isControl(c.unicode()); }))
        return name;
    QString shown;
    shown.reserve(name.size() + 8);
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!isControl(u)) {
            shown += c;
            continue;
        }
        const bool small = u < 0x100;
        shown += (small ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
                 QString::number(unsigned(u), 16).toUpper().rightJustified(small ? 2 : 4, u'0');
    }
    return shown;
}

} // namespace vistrel::batch
