#pragma once
// A list of files given from outside (a file or standard input, as `find` or an object store's
// listing writes it): one path a line, or NUL-separated.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vistrel::batch {

// The paths of the list in their order, each absolute and clean ("a/./b/../c" -> "a/c"):
// relative ones taken below `base` (an absolute folder), absolute ones as they are. Names keep
// their bytes (file_names.h). Lines end in "\n" (a "\r" before it is dropped) or, with
// nulSeparated, in NUL bytes; empty entries are skipped.
QStringList parseFileList(const QByteArray& list, bool nulSeparated, const QString& base);

} // namespace vistrel::batch
