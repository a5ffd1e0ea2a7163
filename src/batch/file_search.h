#pragma once
// The directory selection's file search: every picture file below a list of folders as one
// sorted list without duplicates.
#include <QString>
#include <QStringList>

#include <functional>

namespace vistrel::batch {

// The name endings searched for are the extensions of every kind of file the program opens, as
// the format table (core/format_registry.h) lists them.

// A text list kept sorted without regard to case that drops a line equal (without regard to
// case) to one already present; used for the search result and for a run's error lines.
class SortedUniqueList {
public:
    // False when an equal line was already there.
    bool add(const QString& line);
    const QStringList& lines() const { return lines_; }
    int size() const { return int(lines_.size()); }
    bool isEmpty() const { return lines_.isEmpty(); }
    void clear() { lines_.clear(); }

private:
    QStringList lines_;
};

// Decides while the folders are walked whether a found file is listed: the file and the searched
// folder it belongs to (searchRootOf). A shard keeps only its own files this way.
using SearchFilter = std::function<bool(const QString& path, const QString& root)>;

// Every file (hidden ones included) whose name ends in one of those extensions (without regard to
// case) in the folders and, depth first, in their subfolders whose names do not begin with "."
// (so ".cache" and its kind are skipped). Each folder is walked once for all masks. Symbolic
// links to folders are not followed, so a link back up the tree cannot make the search endless;
// links to files are listed. A folder that cannot be listed contributes nothing. Names are
// kept byte for byte (file_names.h): two names that differ only in letter case are two files.
// The result is sorted once, without regard to case (names equal but for case in byte order),
// with the files that overlapping folders give twice listed once. `keep`, when given, decides
// for each file as it is found. `pump` (when given) runs after every folder and every few
// hundred entries, so a caller can keep its window alive or stop the search by throwing.
QStringList searchFolders(const QStringList& folders, const std::function<void()>& pump = {},
                          const SearchFilter& keep = {});

// The searched folder a found file belongs to: the first of the folders (in their order, as the
// search adds a file the first time it finds it) that holds the file at some depth. Empty when
// none does.
QString searchRootOf(const QString& path, const QStringList& folders);

} // namespace vistrel::batch
