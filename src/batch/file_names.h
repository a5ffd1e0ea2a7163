#pragma once
// File names as the batch keeps them. Linux names are bytes, and a name that is not valid UTF-8
// (a Latin-1 "caf\xe9.jpg" from an old camera card) has no QString spelling of its own: Qt would
// turn its bad bytes into replacement characters and the file could no longer be opened. The
// batch keeps such a name in a QString all the same, every byte that is not part of valid UTF-8
// stored as the lone surrogate U+DC80 + byte, and turns it back into the exact bytes whenever it
// asks the system for the file. Names that are valid UTF-8 are ordinary QStrings.
#include <QByteArray>
#include <QString>

namespace vistrel::batch {

// The name for the bytes: valid UTF-8 decoded, every other byte kept as U+DC80 + byte.
QString nameFromBytes(const QByteArray& bytes);

// The bytes of a name made by nameFromBytes (or any QString): the kept bytes as they were, the
// rest as UTF-8.
QByteArray bytesOfName(const QString& name);

// Whether the name holds kept bytes, so that Qt's own file calls cannot reach the file.
bool holdsRawBytes(const QString& name);

// The text in the system's 8-bit encoding, kept bytes written as they were (for the error log,
// so that it names the very file).
QByteArray localBytes(const QString& text);

// The name as a log line shows it: every control character (C0, DEL, C1, and the Unicode line
// and paragraph separators) written as \xHH or \uHHHH, so that a name can neither end its line
// nor start one that reads like the program's own. Kept bytes stay as they are.
QString withControlsEscaped(const QString& name);

} // namespace vistrel::batch
