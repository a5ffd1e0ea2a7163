#pragma once
// The file commands of the editor: open (the dialog, the last picture, dropped files, the
// command line's file), save and the exports, copy and paste, and moving the working copy to
// another temp directory. Each asks the editor model for the work; what the window shows
// about a picture that arrived goes out through the signals below.
#include "editor/editor_types.h"

#include <QObject>
#include <QStringList>

class QLabel;
class QWidget;

namespace vistrel {

class DigitDisplay;
class EditorHost;
class QualityBar;
class ResizePanel;

class FileCommands : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QLabel* loadNotice = nullptr;  // what the user is told about the loaded picture
        DigitDisplay* inputKb = nullptr;
        ResizePanel* resize = nullptr; // learns the size of each loaded picture
    };
    // `window` parents the dialogs and takes the opened file's name as its title.
    FileCommands(QWidget* window, EditorHost& host, QualityBar& quality, const Widgets& widgets);

    // Open: the dialog (unless the files are given), then the load; errors are shown.
    void open();
    void openLast();
    void openDropped(const QStringList& paths);
    // Opens `path` without the dialog; errors are thrown to the caller.
    void openGiven(const QString& path);
    void save();
    void exportBmp();
    void exportPng();
    void copy();
    void paste();
    // Moves the working copy into `folder` (the new temp directory) once no job uses it.
    void moveWorkingCopyWhenIdle(const QString& folder);

signals:
    // An open begins (the GPS view gives the panes back).
    void opening();
    // Two or more files were chosen: they are for the batch window.
    void manyFilesChosen(const QStringList& files);
    // The loaded file's EXIF state is in the model.
    void exifRead();
    // A picture was loaded or pasted and probed: the commands that need one can be used.
    void pictureReady();

private:
    void openPicture();
    void loadFile(const QString& path);
    // Save and the exports: the shared save dialog, then the write on the worker.
    void saveOutput(const char* filter, const char* suffix, OutputFormat format);
    void saveFinishedOutput(const char* filter, const char* suffix, OutputFormat format);
    void copyFinishedOutput();
    void moveWorkingCopy(const QString& folder);

    QWidget* window_;
    EditorHost& host_;
    QualityBar& quality_;
    Widgets w_;
    // Open dialog state: its file name and file list, and the dialog skip flag.
    QString openFileName_;
    QStringList openFiles_;
    bool skipOpenDialog_ = false;
    QString lastDialogName_; // the name in the shared save dialog's field
};

} // namespace vistrel
