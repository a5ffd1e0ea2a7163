#pragma once
// The file commands of the editor: open (the dialog, the last picture, dropped files, the
// command line's file), save and the exports, copy and paste, and moving the working copy to
// another temp directory. Each asks the editor model for the work; what the window shows
// about a picture that arrived goes out through the signals below.
#include "editor/editor_types.h"

#include <QObject>
#include <QStringList>

#include <functional>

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
    // Opens `path` without the dialog; errors are thrown to the caller. `loaded` runs once the
    // load has ended, with whether the picture arrived (a failure is shown by the model).
    void openGiven(const QString& path, std::function<void(bool)> loaded = {});
    // Save; `saved` runs once the file was written (not when the dialog is cancelled or the
    // write fails).
    void save(std::function<void()> saved = {});
    // Whether the window may close now. After a change that was not saved (and unless the
    // "askquit" setting is off) the user is asked: Save saves first and then runs `quit`,
    // Discard closes, Cancel keeps the window.
    bool mayQuit(const std::function<void()>& quit);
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
    // A name typed into the save dialog asks for another output format: the chooser takes it
    // (which probes the picture in it) before the file is written.
    void formatChosen(EncodeFormat format);

private:
    void openPicture();
    void loadFile(const QString& path, std::function<void(bool)> loaded = {});
    // Save and the exports: the save dialog, then the write on the worker.
    void saveOutput(OutputFormat command, std::function<void()> saved);
    void saveFinishedOutput(OutputFormat command, const std::function<void()>& saved);
    // The name the save dialog proposes: "name-<format>.<ext>" in the folder last saved to, or
    // beside the picture.
    QString proposedName(OutputFormat command) const;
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
    // The file the working picture came from; empty after a paste. The folder of the last
    // picture file stays, for a pasted picture's proposed name.
    QString picturePath_;
    QString pictureFolder_;
};

} // namespace vistrel
