#pragma once
// The batch file list as the window shows it: one row per file with its name, its folder and its
// size in kilobytes. The size is read when a row is first shown and kept, so a list of many
// thousand files costs nothing until it is scrolled through.
#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace vistrel {

class BatchFileModel : public QAbstractTableModel {
public:
    enum Column { Name, Folder, Size, ColumnCount };

    explicit BatchFileModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setFiles(const QStringList& files);
    const QStringList& files() const { return files_; }

    // The file's size in bytes, -1 when it cannot be read (read once, then kept).
    qint64 sizeOf(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList files_;
    mutable std::vector<qint64> sizes_; // -2: not read yet
};

} // namespace vistrel
