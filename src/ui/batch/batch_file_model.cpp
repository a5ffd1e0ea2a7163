/*
 * Serves the file list to a table view. setFiles swaps the list and forgets the sizes; data
 * answers cell by cell and asks sizeOf for the size column. files_ and sizes_ run in parallel, row
 * by row, so they may only change together.
 */
#include "ui/batch/batch_file_model.h"

#include "batch/file_names.h"
#include "ui/batch/batch_texts.h"

#include <QDir>

#include <sys/stat.h>

namespace vistrel {

void BatchFileModel::setFiles(const QStringList& files) {
    beginResetModel();
    files_ = files;
    sizes_.assign(std::size_t(files_.size()), -2);
    endResetModel();
}

qint64 BatchFileModel::sizeOf(int row) const {
    if (row < 0 || row >= files_.size())
        return -1;
    qint64& size = sizes_[std::size_t(row)];
    // -2 means not read yet and -1 means failed. Keeping them apart stops an unreadable file from
    // being looked up again at each repaint. Folders and devices count as failed too, since only
    // regular files pass S_ISREG.
    if (size == -2) {
        struct stat st {};
        size = ::stat(batch::bytesOfName(files_[row]).constData(), &st) == 0 && S_ISREG(st.st_mode) ? qint64(st.st_size)
                                                                                                  : -1;
    }
    return size;
}

int BatchFileModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for the rows below a cell, and a flat table has none.
    return parent.isValid() ? 0 : int(files_.size());
}

int BatchFileModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BatchFileModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= files_.size())
        return {};
    const QString& path = files_[index.row()];
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name:
            return path.mid(slash + 1);
        case Folder:
            // "/a.jpg" has its last slash at 0 and gives "/" instead of an empty folder;
            // "/x/a.jpg" has it at 2 and gives "/x".
            return QDir::toNativeSeparators(slash <= 0 ? QStringLiteral("/") : path.left(slash));
        case Size: {
            const qint64 size = sizeOf(index.row());
            // Rounds up to whole KB: 1 and 1024 bytes give 1 KB, 1025 bytes give 2 KB, and only an
            // empty file gives 0 KB.
            return size < 0 ? QString::fromUtf8(batch_texts::kSizeUnknown)
                            : QString::number((size + 1023) / 1024) + QStringLiteral(" KB");
        }
        }
    } else if (role == Qt::ToolTipRole) {
        return QDir::toNativeSeparators(path);
    } else if (role == Qt::TextAlignmentRole && index.column() == Size) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant BatchFileModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return QString::fromUtf8(batch_texts::kColumnName);
    case Folder:
        return QString::fromUtf8(batch_texts::kColumnFolder);
    case Size:
        return QString::fromUtf8(batch_texts::kColumnSize);
    }
    return {};
}

} // namespace vistrel
