#pragma once
// The directory selection's file search: every picture file below a list of folders, depth
// first, as one sorted list without duplicates.
#include <QString>
#include <QStringList>

#include <functional>

namespace vistrel::batch {

// The name endings searched for are those of every kind the program opens (the format table,
// core/format_registry.h), in the table's order.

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

// Appends to `found` every file (hidden ones included) whose name ends in `mask` (without
// regard to case) in `folder` and, depth first, in its subfolders whose names do not begin
// with "." (so ".cache" and its kind are skipped), a folder's own files before those of its
// subfolders. Symbolic links to folders are not followed, so a link back up the tree cannot make
// the search endless. A folder that cannot be listed contributes nothing. Names that are not
// valid UTF-8 are found and kept as file_names.h describes. `pump` (when given)
// runs after every folder entry examined, so a caller can keep its window alive.
void searchFolder(const QString& folder, const QString& mask, QStringList& found,
                  const std::function<void()>& pump = {});

// Every folder searched for every picture extension, folder by folder, the results merged into
// one list sorted without regard to case with duplicates dropped. `pump` as above, and also
// after each folder and mask.
QStringList searchFolders(const QStringList& folders, const std::function<void()>& pump = {});

// The searched folder a found file belongs to: the first of the folders (in their order, as the
// search adds a file the first time it finds it) that holds the file at some depth. Empty when
// none does.
QString searchRootOf(const QString& path, const QStringList& folders);

} // namespace vistrel::batch
