#include "batch/file_search.h"

#include "batch/file_names.h"
#include "core/format_registry.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
    // The search relies on the list already being in this same order. It gives the first line not
    // less than the new one, so an equal line can only stand at that spot.
    const auto at = std::lower_bound(lines_.begin(), lines_.end(), line, lessWithoutCase);
    if (at != lines_.end() && QString::compare(*at, line, Qt::CaseInsensitive) == 0)
        return false;
    lines_.insert(at, line);
    return true;
}

namespace {

// Whether the name ends in the extension of a kind of file the program opens (the format table),
// letters compared without regard to case.
bool matchesMask(const char* name, std::size_t length) {
    return hasPictureExtension(std::string_view(name, length));
}

// The name for the bytes: the common case of valid UTF-8 by Qt's fast decoder, anything else
// kept as file_names.h describes.
QString nameOf(const QByteArray& bytes) {
    QString name = QString::fromUtf8(bytes);
    if (name.contains(QChar::ReplacementCharacter))
        return nameFromBytes(bytes);
    return name;
}

class Walk {
public:
    Walk(const QStringList& roots, const std::function<void()>& pump, const SearchFilter& keep)
        : roots_(roots), pump_(pump), keep_(keep) {}

    void root(const QString& folder) {
        QString base = QDir::fromNativeSeparators(folder);
        while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
            base.chop(1);
        // The root as named (a link to it is the user's choice); the levels below never
        // through a link.
        const int fd = ::open(bytesOfName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            folder_(fd, base == QLatin1String("/") ? QString() : base);
        else if (errno == ENAMETOOLONG)
            found_.push_back(base + QLatin1Char('/'));
    }

    std::vector<QString> take() { return std::move(found_); }

private:
    // Lists the folder open at fd (which it closes) whose path is `path`, then its subfolders.
    void folder_(int fd, const QString& path) {
        // Closed however this level is left (the pump may throw to stop the search).
        std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd), &::closedir);
        if (!listing) {
            ::close(fd);
            return;
        }
        DIR* dir = listing.get();
        const QString prefix = path + QLatin1Char('/');
        std::vector<QByteArray> subfolders;
        int examined = 0;
        while (const dirent* item = ::readdir(dir)) {
            const char* name = item->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (pump_ && ++examined % 256 == 0)
                pump_();
            unsigned char type = item->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
            }
            if (type == DT_DIR) {
                if (name[0] != '.')
                    subfolders.emplace_back(name);
                continue;
            }
            const std::size_t length = std::strlen(name);
            if (!matchesMask(name, length))
                continue;
            if (type == DT_LNK) {
                // A link is listed unless it leads to a folder (a broken one fails with its line).
                struct stat st {};
                if (::fstatat(::dirfd(dir), name, &st, 0) == 0 && S_ISDIR(st.st_mode))
                    continue;
            }
            QString file = prefix + nameOf(QByteArray::fromRawData(name, qsizetype(length)));
            if (keep_ && !keep_(file, searchRootOf(file, roots_)))
                continue;
            found_.push_back(std::move(file));
        }
        // Each level keeps its folder open while its subfolders are walked, so that they are opened
        // from it; far down a deep tree the folder is closed first and they are opened by path,
        // so the depth of a tree never runs the process out of descriptors.
        const bool deep = ++depth_ > kOpenLevels;
        struct Level {
            int& depth;
            ~Level() { --depth; }
        } level{depth_};
        if (deep)
            listing.reset();
        for (const QByteArray& sub : subfolders) {
            const QString path = prefix + nameOf(sub);
            const int child = deep ? ::open(bytesOfName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                   : ::openat(::dirfd(dir), sub.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                folder_(child, path);
            else if (errno == ENAMETOOLONG)
                // A folder the system cannot reach by its name is not passed over in silence: it
                // joins the list, and reading it fails with the system's reason in an error line.
                found_.push_back(path + QLatin1Char('/'));
        }
        if (pump_)
            pump_();
    }

    const QStringList& roots_;
    const std::function<void()>& pump_;
    const SearchFilter& keep_;
    static constexpr int kOpenLevels = 32;
    std::vector<QString> found_;
    int depth_ = 0;
};

} // namespace

QStringList searchFolders(const QStringList& folders, const std::function<void()>& pump, const SearchFilter& keep) {
    Walk walk(folders, pump, keep);
    for (const QString& folder : folders)
        walk.root(folder);
    std::vector<QString> found = walk.take();
    // Sorted once by a case-folded key computed once per name, names equal but for case in
    // their own order; overlapping folders' twice-found files then lie side by side.
    // The key's UTF-8 bytes compare with memcmp, in code point order.
    std::vector<std::pair<QByteArray, qsizetype>> keys;
    keys.reserve(found.size());
    for (qsizetype i = 0; i < qsizetype(found.size()); ++i)
        keys.emplace_back(found[std::size_t(i)].toCaseFolded().toUtf8(), i);
    std::sort(keys.begin(), keys.end(), [&found](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return found[std::size_t(a.second)] < found[std::size_t(b.second)];
    });
    QStringList result;
    result.reserve(qsizetype(keys.size()));
    for (const auto& [key, index] : keys) {
        QString& path = found[std::size_t(index)];
        if (!result.isEmpty() && result.constLast() == path)
            continue;
        result.append(std::move(path));
    }
    return result;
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
