#pragma once
// The directory selection window of the batch job: a list of folders that "OK" turns into the
// batch file list by the recursive file search.
#include "core/background_task.h"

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
    // A search still running is stopped and waited for; its result is dropped.
    ~TForm7() override;

    // Empties the folder list (before every showing).
    void clearFolders();
    QStringList folders() const;

    // True while the search of "OK" runs.
    bool searching() const { return search_.started(); }

public slots:
    void SpeedButton1Click(); // add a folder
    void SpeedButton2Click(); // remove the selected folder
    // "OK": starts the search off the interface thread; its result is handed over and the
    // window closes when it arrives. The button bar is disabled meanwhile.
    void GO_BUTTONClick();
    // Closing the window during a search stops it: nothing is handed over.
    void reject() override;

signals:
    // The search result of "OK", sorted without regard to case and without duplicates.
    void filesFound(const QStringList& files, const QStringList& folders);

private:
    void searchDone(const QStringList& found, const QStringList& folders);
    void stopSearch();

    BackgroundTask search_;
    QWidget* buttonBar_ = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* GO_BUTTON = nullptr;
    QListWidget* ListBox1 = nullptr;
};

} // namespace vistrel
