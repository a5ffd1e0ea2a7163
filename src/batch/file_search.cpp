#include "batch/file_search.h"

#include "batch/file_names.h"
#include "core/format_registry.h"

#include <QDir>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::batch {

namespace {

bool lessWithoutCase(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

bool SortedUniqueList::add(const QString& line) {
    const auto at = std::lower_bound(lines_.begin(), lines_.end(), line, lessWithoutCase);
    if (at != lines_.end() && QString::compare(*at, line, Qt::CaseInsensitive) == 0)
        return false;
    lines_.insert(at, line);
    return true;
}

namespace {

struct Entry {
    QString name;
    bool folder = false;     // a folder, also through a link
    bool linkedFolder = false;
};

// The folder's entries (without "." and ".."), their names as bytes so that names that are not
// valid UTF-8 are kept (see file_names.h). Links are followed to tell folders from files; the
// entry type the system gives saves that look-up for everything else.
std::vector<Entry> listFolder(const QString& folder) {
    std::vector<Entry> entries;
    const int fd = ::open(bytesOfName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return entries;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return entries;
    }
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        Entry entry;
        entry.name = nameFromBytes(QByteArray(name));
        if (item->d_type == DT_DIR) {
            entry.folder = true;
        } else if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
                entry.folder = true;
                struct stat own {};
                entry.linkedFolder = ::fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
            }
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

} // namespace

void searchFolder(const QString& folder, const QString& mask, QStringList& found,
                  const std::function<void()>& pump) {
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QDir::separator()))
        base += QLatin1Char('/');
    const std::vector<Entry> entries = listFolder(base);

    for (const Entry& entry : entries) {
        if (!entry.folder && entry.name.endsWith(mask, Qt::CaseInsensitive))
            found << base + entry.name;
    }
    QStringList subfolders;
    for (const Entry& entry : entries) {
        if (entry.folder && !entry.linkedFolder && !entry.name.startsWith(QLatin1Char('.')))
            subfolders << base + entry.name;
        if (pump)
            pump();
    }
    for (const QString& subfolder : subfolders)
        searchFolder(subfolder, mask, found, pump);
}

QStringList searchFolders(const QStringList& folders, const std::function<void()>& pump) {
    SortedUniqueList result;
    for (const QString& folder : folders) {
        for (const InputFormatInfo& format : inputFormats())
            for (const char* mask : format.extensions) {
                QStringList found;
                searchFolder(folder, QString::fromLatin1(mask), found, pump);
                for (const QString& path : found)
                    result.add(path);
                if (pump)
                    pump();
            }
    }
    return result.lines();
}

QString searchRootOf(const QString& path, const QStringList& folders) {
    for (const QString& folder : folders) {
        QString base = QDir::fromNativeSeparators(folder);
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        if (path.startsWith(base))
            return base.chopped(1).isEmpty() ? QStringLiteral("/") : base.chopped(1);
    }
    return {};
}

} // namespace vistrel::batch
