#pragma once
// The batch window: the batch file list, its counter and the start button. The editor hands
// several files over to it.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace vistrel {

class SettingsStore;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(SettingsStore& settings, QWidget* parent = nullptr);

    const QStringList& fileList() const { return files_; }
    // Appends paths in order, shows the new count and enables the start button.
    void appendFiles(const QStringList& paths);

private:
    SettingsStore& settings_;
    QStringList files_;
    QListWidget* FileList = nullptr;
    QLabel* sPanel22 = nullptr;
    QLabel* sPanel23 = nullptr;
    QPushButton* GO_BUTTON = nullptr;
};

} // namespace vistrel
