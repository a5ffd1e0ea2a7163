#pragma once
// A fresh editor for UI tests: its own settings location and program folder, scripted
// prompts, and the batch window as companion.
#include "app/window_wiring.h"
#include "core/app_paths.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/batch/batch_window.h"
#include "support/scripted_prompts.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace vistrel::test {

// Waits until every editor's model has finished the requests made so far; the event loop
// runs meanwhile, so their outcomes reach the windows.
inline void settle() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<TForm1*>(window))
            editor->model().waitUntilIdle();
}

// The editor's state once its requests have finished.
inline const Picture& working(TForm1& editor) {
    settle();
    static const Picture none;
    return editor.model().working() ? *editor.model().working() : none;
}
inline const Bytes& output(TForm1& editor) {
    settle();
    return editor.model().outputJpeg();
}
inline bool hasPicture(TForm1& editor) {
    settle();
    return editor.model().hasPicture();
}
inline const SourceStream& source(TForm1& editor) {
    settle();
    return editor.model().source();
}

struct EditorHarness {
    QTemporaryDir config;
    QTemporaryDir program;
    ScriptedPrompts prompts;
    std::unique_ptr<TForm1> editor;
    TForm2* batch = nullptr; // the editor's child, as in the program

    // Prepares the folders; call create() afterwards (tests may first write settings).
    EditorHarness() {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        paths::setProgramFolder(program.path());
    }
    ~EditorHarness() {
        editor.reset();
        paths::setProgramFolder(QString());
    }

    // The panes start at 100% whatever the picture's size (before create()).
    void startAtActualSize() { SettingsStore().write(keys::zoom, 100); }

    TForm1& create(bool answerSendToQuestion = false) {
        editor = std::make_unique<TForm1>();
        batch = new TForm2(editor->settings(), editor.get());
        wireWindows({editor.get(), batch});
        // The start-up question is answered once so later tests see no stray question.
        editor->settings().write(keys::sendto, !answerSendToQuestion);
        return *editor;
    }

    template <typename T> T* find(const char* name) const { return editor->findChild<T*>(QString::fromLatin1(name)); }

    QString folder() const { return program.path() + QLatin1Char('/'); }
};

} // namespace vistrel::test
