#include "i18n/cp1250.h"

#include <iconv.h>

#include <array>
#include <stdexcept>
#include <unordered_map>

namespace vistrel::i18n {

namespace {

constexpr char kCodePage[] = "WINDOWS-1250";
constexpr char16_t kReplacement = u'\uFFFD';

// An iconv conversion descriptor for the lifetime of one conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv has no windows-1250 converter");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one unit of input; false when the converter refuses it.
    bool convert(const char* in, std::size_t inSize, char* out, std::size_t& outSize) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // a fresh state for every unit
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out;
        std::size_t outLeft = outSize;
        const std::size_t result = iconv(cd_, &inPtr, &inSize, &outPtr, &outLeft);
        if (result == std::size_t(-1) || inSize != 0)
            return false;
        outSize -= outLeft;
        return true;
    }

private:
    iconv_t cd_;
};

// The upper half of the code page in Unicode, and the way back, asked of iconv once.
struct Table {
    std::array<char16_t, 128> upper{};
    std::unordered_map<char16_t, char> back;

    Table() {
        Converter converter("UTF-16LE", kCodePage);
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char in = char(byte);
            char out[8];
            std::size_t outSize = sizeof out;
            char16_t unit = kReplacement;
            if (converter.convert(&in, 1, out, outSize) && outSize == 2)
                unit = char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
            upper[byte - 0x80] = unit;
            if (unit != kReplacement)
                back.emplace(unit, in);
        }
    }
};

const Table& table() {
    static const Table instance;
    return instance;
}

} // namespace

QString decodeCp1250(QByteArrayView bytes) {
    const Table& codePage = table();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = uchar(c);
        *out++ = QChar(byte < 0x80 ? char16_t(byte) : codePage.upper[byte - 0x80]);
    }
    return text;
}

QByteArray encodeCp1250(QStringView text) {
    const Table& codePage = table();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes.append(char(unit));
            continue;
        }
        // A surrogate pair is one character; windows-1250 holds none of them.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        const auto found = codePage.back.find(unit);
        bytes.append(found == codePage.back.end() ? '?' : found->second);
    }
    return bytes;
}

} // namespace vistrel::i18n
