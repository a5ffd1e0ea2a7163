/*
 * Connects whichever windows the set holds: the editor's request signals open its companions, the
 * options window gets callbacks into the editor, and the batch window is handed the dialogs it
 * opens itself. The lambdas keep plain window pointers, and each connection names the window it
 * opens as context, so Qt drops it when that window is destroyed.
 */
#include "app/window_wiring.h"

#include "ui/about/about_box.h"
#include "ui/batch/batch_window.h"
#include "ui/common/modal_dialog.h"
#include "ui/copyright/copyright_window.h"
#include "ui/main/main_window.h"
#include "ui/options/options_window.h"

namespace vistrel {

namespace {

void wireEditor(const WindowSet& w) {
    TForm1* editor = w.editor;
    if (TForm2* batch = w.batch) {
        // An empty list leaves the batch window's files alone and just brings the window to the
        // front.
        QObject::connect(editor, &TForm1::batchWindowWanted, batch, [batch](const QStringList& files) {
            if (!files.isEmpty())
                batch->appendFiles(files);
            batch->show();
            batch->raise();
            batch->activateWindow();
        });
        QObject::connect(&batch->run(), &batch::BatchRun::runningChanged, editor, &TForm1::setBatchRunning);
        // runningChanged reports changes only, so the editor is given the current state once at
        // the start.
        editor->setBatchRunning(batch->run().isRunning());
    }
    if (TForm3* options = w.options)
        QObject::connect(editor, &TForm1::optionsWanted, options,
                         [options, editor] { showModalOver(*options, editor); });
    if (TAboutBox* about = w.about)
        QObject::connect(editor, &TForm1::aboutWanted, about,
                         [about, editor] { showModalOver(*about, editor); });
    if (TForm5* copyright = w.copyright)
        QObject::connect(editor, &TForm1::copyrightSetupWanted, copyright,
                         [copyright, editor] { showModalOver(*copyright, editor); });
}

void wireOptions(const WindowSet& w) {
    TForm1* editor = w.editor;
    TForm3* options = w.options;
    TForm5* copyright = w.copyright;
    // The actions are matched by position, so their order must follow what setActions expects.
    options->setActions({
        [editor] { editor->Button2Click(); },
        [editor] { editor->applyStoredSettings(); },
        [options, copyright] {
            if (copyright)
                showModalOver(*copyright, options);
        },
        [editor] { editor->endAfterReset(); },
    });
}

} // namespace

void wireWindows(const WindowSet& w) {
    if (w.editor)
        wireEditor(w);
    if (w.editor && w.options)
        wireOptions(w);
    // One companion is enough for the call; those left out are passed on as null.
    if (w.batch && (w.directories || w.effects || w.copyright))
        w.batch->setCompanions({w.directories, w.effects, w.copyright});
}

} // namespace vistrel
