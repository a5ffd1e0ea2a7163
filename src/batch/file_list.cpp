#include "batch/file_list.h"

#include "batch/file_names.h"

#include <QStringList>

namespace vistrel::batch {

namespace {

// The absolute path without empty, "." and ".." parts; up past the root stays at the root
// ("/../a" is "/a"). Done here rather than by QDir::cleanPath, which leaves a path that climbs
// above the root unclean in some Qt versions ("/..//a" stays as it is in Qt 6.8).
QString cleanAbsolutePath(const QString& path) {
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

} // namespace

QStringList parseFileList(const QByteArray& list, bool nulSeparated, const QString& base) {
    QStringList files;
    const char separator = nulSeparated ? '\0' : '\n';
    qsizetype start = 0;
    while (start < list.size()) {
        qsizetype end = list.indexOf(separator, start);
        if (end < 0)
            end = list.size();
        QByteArray line = list.mid(start, end - start);
        start = end + 1;
        if (!nulSeparated && line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        QString name = nameFromBytes(line);
        if (!name.startsWith(QLatin1Char('/')))
            name = base + QLatin1Char('/') + name;
        files << cleanAbsolutePath(name);
    }
    return files;
}

} // namespace vistrel::batch
