#pragma once
// Language files are 8-bit Central European text (windows-1250). Qt has no converter for it,
// so the conversion table is taken from the C library's iconv, once per process.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vistrel::i18n {

// One character per byte; a byte that windows-1250 leaves undefined (0x81, 0x83, 0x88, 0x90,
// 0x98) becomes U+FFFD, so a text keeps its length and a cut at 255 bytes is a cut at 255
// characters.
QString decodeCp1250(QByteArrayView bytes);
// One byte per character; a character windows-1250 cannot hold becomes '?'.
QByteArray encodeCp1250(QStringView text);

} // namespace vistrel::i18n
