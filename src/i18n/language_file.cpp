/*
 * Turns the bytes of a language file into decoded lines, matches those lines against control keys,
 * and builds the template file in the other direction. Every lookup starts from candidate paths
 * and goes through languageFolders, so finding a file and listing the languages see the same
 * folders in the same order. The path from findLanguageFile goes to readLanguageFile, where an
 * empty one counts as Missing, and the lines read are what planTexts searches. No state is kept
 * between calls: each one looks at the disk again.
 */
#include "i18n/language_file.h"

#include "core/safe_file.h"
#include "i18n/cp1250.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vistrel::i18n {

std::vector<QByteArray> splitLines(QByteArrayView bytes) {
    // Only the view is shortened, so "ab", NUL, "cd" gives the single line "ab".
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        bytes = bytes.first(nul);
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(bytes.sliced(start, i - start).toByteArray());
        ++i;
        // CR LF must count as one ending: "a\r\n\r\nb" gives "a", "" and "b". Blank lines are kept
        // because planTexts finds texts by their distance from the key line.
        if (c == '\r' && i < bytes.size() && bytes[i] == '\n')
            ++i;
        start = i;
    }
    if (start < bytes.size())
        lines.emplace_back(bytes.sliced(start).toByteArray());
    return lines;
}

QStringList decodeLines(QByteArrayView bytes) {
    QStringList lines;
    for (const QByteArray& line : splitLines(bytes))
        lines << decodeCp1250(line);
    return lines;
}

QString entryText(const QString& line) {
    // "[TEXT]Open" gives "Open"; a line of six characters or fewer gives an empty text.
    return line.mid(kTagLength, kMaxTextLength);
}

TextPlan planTexts(const QStringList& lines, const std::vector<TextTarget>& targets) {
    TextPlan plan;
    const qsizetype count = lines.size();
    // Targets form the outer loop, so the changes are grouped by target and follow file order only
    // within one target.
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const TextTarget& target = targets[t];
        for (qsizetype i = 0; i < count; ++i) {
            // Lines already used as a caption or hint are not skipped, so one that equals a key is
            // matched too.
            if (lines[i] != target.key)
                continue;
            if (target.hasCaption) {
                if (i + 1 >= count) {
                    plan.complete = false;
                    return plan;
                }
                plan.changes.push_back({t, Field::Caption, entryText(lines[i + 1])});
            }
            if (target.hasHint) {
                // The hint sits two lines below the key even for a target without a caption. With
                // three lines and the key at index 1, the caption from index 2 is already planned
                // when the missing index 3 ends the whole plan, later targets included.
                if (i + 2 >= count) {
                    plan.complete = false;
                    return plan;
                }
                plan.changes.push_back({t, Field::Hint, entryText(lines[i + 2])});
            }
        }
    }
    return plan;
}

QStringList templateLines(const std::vector<TemplateEntry>& entries) {
    QStringList lines;
    for (const TemplateEntry& entry : entries)
        lines << entry.key << QLatin1String(kTextTag) + entry.caption << QLatin1String(kHintTag) + entry.hint;
    return lines;
}

QByteArray encodeLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encodeCp1250(line);
        bytes += "\r\n";
    }
    return bytes;
}

void writeTemplate(const QString& path, const std::vector<TemplateEntry>& entries) {
    const QByteArray bytes = encodeLines(templateLines(entries));
    writePrivateFile(
        path, ByteView(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
}

namespace {

// The entry of a folder named like `name` without regard to letter case; an exact match wins.
QString entryIgnoringCase(const QDir& folder, const QString& name, QDir::Filters filters) {
    // Sorting by name fixes which entry is taken when several differ from the name only in letter
    // case.
    const QStringList entries = folder.entryList(filters | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    if (entries.contains(name))
        return folder.filePath(name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// Every entry of the language folders merged by name (letter case ignored; the first folder
// holding a name gives it), sorted by name regardless of letter case.
QStringList entriesOf(const QStringList& candidates, QDir::Filters filters) {
    QStringList names;
    QStringList seen;
    for (const QString& folder : languageFolders(candidates))
        for (const QString& name : QDir(folder).entryList(filters | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // Folded names are used only for comparing; the list keeps the spelling met first.
            // "German.ini" in the first folder hides "german.INI" in the second.
            const QString key = name.toCaseFolded();
            if (seen.contains(key))
                continue;
            seen << key;
            names << name;
        }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

} // namespace

QStringList languageFolders(const QStringList& candidates) {
    QStringList folders;
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        const QString found = entryIgnoringCase(info.dir(), info.fileName(), QDir::Dirs);
        // Candidates ending in "Language" and "language" can lead to the same folder when only one
        // of them exists; it is then listed once, at its first position.
        if (!found.isEmpty() && !folders.contains(found))
            folders << found;
    }
    return folders;
}

QString languageFolder(const QStringList& candidates) {
    const QStringList folders = languageFolders(candidates);
    return folders.isEmpty() ? QString() : folders.first();
}

QString findLanguageFile(const QStringList& candidates, const QString& language) {
    if (!isPlainFileName(language))
        return {};
    for (const QString& folder : languageFolders(candidates)) {
        // QDir::System also lets through a FIFO or a dangling link. Such an entry ends the search
        // here, and readLanguageFile then reports it as Unreadable or Missing.
        const QString found =
            entryIgnoringCase(QDir(folder), language + QLatin1String(kExtension), QDir::Files | QDir::System);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

LanguageText readLanguageFile(const QString& path) {
    LanguageText result;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (path.isEmpty() || ::stat(native.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return result;
    // From here on, each early return means Unreadable; the status changes to Read only after the
    // whole file has been taken in.
    result.status = ReadStatus::Unreadable;
    // Not blocking: a FIFO at the name must not hang the program.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.reason = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    QByteArray bytes;
    // Checked again on the open descriptor, because the name may lead to a different file than it
    // did at the stat above.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileSize;
    if (!ok)
        result.reason = QStringLiteral("not a regular file of a language file's size");
    // The size is counted again while reading, since the file can grow after fstat; exactly
    // kMaxFileSize bytes are still accepted.
    while (ok) {
        char buffer[16384];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.reason = QString::fromLocal8Bit(std::strerror(errno));
            ok = false;
        } else if (got == 0) {
            break;
        } else if (bytes.size() + got > kMaxFileSize) {
            result.reason = QStringLiteral("file too large");
            ok = false;
        } else {
            bytes.append(buffer, got);
        }
    }
    ::close(fd);
    if (!ok)
        return result;
    result.status = ReadStatus::Read;
    result.lines = decodeLines(bytes);
    return result;
}

QStringList menuLanguages(const QStringList& candidates) {
    QStringList names;
    for (QString name : entriesOf(candidates, QDir::AllEntries | QDir::System)) {
        // Removal is not limited to the end of the name: "a.ini.bak" becomes "a.bak".
        name.remove(QLatin1String(kExtension), Qt::CaseInsensitive);
        names << name;
    }
    return names;
}

QStringList listedLanguages(const QStringList& candidates) {
    QStringList names;
    // Without QDir::System and the folder filters, this list leaves out folders and FIFOs that
    // menuLanguages shows.
    for (QString name : entriesOf(candidates, QDir::Files)) {
        if (!name.endsWith(QLatin1String(kExtension), Qt::CaseInsensitive))
            continue;
        name.remove(QLatin1String(kExtension), Qt::CaseSensitive);
        names << name;
    }
    return names;
}

} // namespace vistrel::i18n
