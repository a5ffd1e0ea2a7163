// The desktop program: one copy per user, eight windows created at start, the editor first.
#include "app/program_windows.h"
#include "app/shutdown_deadline.h"
#include "core/desktop_options.h"
#include "core/program_texts.h"
#include "ui/common/command_line_paths.h"
#include "ui/common/dark_style.h"
#include "ui/common/program_icon.h"
#include "ui/common/single_instance.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QFile>

int main(int argc, char** argv) {
    using namespace vistrel;
    // --help and --version answer on stdout before any window or display is touched.
    if (const std::optional<int> answered = answerInformationOption(argc, argv))
        return *answered;
    QApplication application(argc, argv);
    // The application title. No display name: Qt would append it to every window title, and
    // each window's title is exactly its own caption.
    QApplication::setApplicationName(QString::fromUtf8(texts::kApplicationTitle));

    // A second copy raises the first one's window and ends before touching settings or files.
    SingleInstance instance;
    if (instance.isSecondCopy())
        return 0;
    // Two copies started at the same moment: the one that lost the race to listen steps back.
    if (!instance.listen() && instance.isSecondCopy())
        return 0;

    applyDarkStyle(application);
    applyProgramIcon(application);
    // Outlives the windows, so that it bounds their teardown once the event loop has ended.
    ShutdownDeadline deadline;
    // The windows, created in their fixed order and wired to one another (program_windows.h).
    ProgramWindows windows;
    TForm1& editor = windows.editor();
    // argv as QApplication left it (its own options taken out); names that are not UTF-8 keep
    // their exact bytes.
    editor.setCommandLine(commandLinePaths(argc, argv));
    QObject::connect(&instance, &SingleInstance::raiseRequested, &editor,
                     [&editor] { raiseWindow(&editor); });

    editor.show();
    const int exitCode = application.exec();
    // Should a task outlast the deadline, the working copy it would have removed goes all the same.
    deadline.arm(exitCode, kShutdownWithin, [copy = editor.model().workingCopyPath()] { QFile::remove(copy); });
    return exitCode;
}
