/*
 * Splits the raw bytes at the separator before any decoding, then turns each piece into an
 * absolute, clean path through nameFromBytes.
 */
#include "batch/file_list.h"

#include "batch/file_names.h"

#include <QDir>

namespace vistrel::batch {

QStringList parseFileList(const QByteArray& list, bool nulSeparated, const QString& base) {
    QStringList files;
    const char separator = nulSeparated ? '\0' : '\n';
    qsizetype start = 0;
    while (start < list.size()) {
        // A last entry without a separator runs to the end of the list; start then lands one past
        // the size and the loop ends.
        qsizetype end = list.indexOf(separator, start);
        if (end < 0)
            end = list.size();
        QByteArray line = list.mid(start, end - start);
        start = end + 1;
        // In a NUL-separated list a trailing "\r" belongs to the name and stays.
        if (!nulSeparated && line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        QString name = nameFromBytes(line);
        if (!name.startsWith(QLatin1Char('/')))
            name = base + QLatin1Char('/') + name;
        name = QDir::cleanPath(name);
        // Up past the root stays at the root ("/../a" is "/a").
        while (name.startsWith(QLatin1String("/../")))
            name.remove(0, 3);
        if (name == QLatin1String("/.."))
            name = QStringLiteral("/");
        files << name;
    }
    return files;
}

} // namespace vistrel::batch
