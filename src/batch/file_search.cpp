/*
 * Walks folders recursively, once per name ending, and merges the paths found into one sorted
 * list. searchFolders gives each pair of folder and mask a fresh list, which searchFolder fills in
 * walk order. SortedUniqueList then puts every path in its place and drops repeats, such as those
 * from overlapping folders.
 */
#include "batch/file_search.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vistrel::batch {

namespace {

bool lessWithoutCase(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

bool SortedUniqueList::add(const QString& line) {
    // The search relies on the list already being in this same order. It gives the first line not
    // less than the new one, so an equal line can only stand at that spot.
    const auto at = std::lower_bound(lines_.begin(), lines_.end(), line, lessWithoutCase);
    if (at != lines_.end() && QString::compare(*at, line, Qt::CaseInsensitive) == 0)
        return false;
    lines_.insert(at, line);
    return true;
}

void searchFolder(const QString& folder, const QString& mask, QStringList& found,
                  const std::function<void()>& pump) {
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QDir::separator()))
        base += QLatin1Char('/');
    const QDir dir(base);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);

    for (const QFileInfo& entry : entries) {
        if (!entry.isDir() && entry.fileName().endsWith(mask, Qt::CaseInsensitive))
            found << base + entry.fileName();
    }
    QStringList subfolders;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink() && !entry.fileName().startsWith(QLatin1Char('.')))
            subfolders << base + entry.fileName();
        if (pump)
            pump();
    }
    for (const QString& subfolder : subfolders)
        searchFolder(subfolder, mask, found, pump);
}

QStringList searchFolders(const QStringList& folders, const std::function<void()>& pump) {
    SortedUniqueList result;
    for (const QString& folder : folders) {
        for (const char* mask : kSearchMasks) {
            QStringList found;
            // "photo.jpeg" does not end in ".jpg", so only the pass for ".jpeg" finds it.
            searchFolder(folder, QString::fromLatin1(mask), found, pump);
            for (const QString& path : found)
                result.add(path);
            if (pump)
                pump();
        }
    }
    return result.lines();
}

} // namespace vistrel::batch
