#pragma once
// The directory selection window of the batch job: a list of folders that "OK" turns into the
// batch file list by the recursive file search.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QToolButton;
class QWidget;

namespace vistrel {

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    // Empties the folder list (before every showing).
    void clearFolders();
    QStringList folders() const;

public slots:
    void SpeedButton1Click(); // add a folder
    void SpeedButton2Click(); // remove the selected folder
    void GO_BUTTONClick();    // "OK": search, hand the result over, close

signals:
    // The search result of "OK", sorted without regard to case and without duplicates.
    void filesFound(const QStringList& files, const QStringList& folders);

private:
    QWidget* buttonBar_ = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* GO_BUTTON = nullptr;
    QListWidget* ListBox1 = nullptr;
};

} // namespace vistrel
