#pragma once
// A fresh editor for UI tests: its own settings location and program folder, scripted
// prompts, and the batch window as companion.
#include "batch/batch_window.h"
#include "core/app_paths.h"
#include "support/scripted_prompts.h"
#include "ui/main/main_window.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace vistrel::test {

struct EditorHarness {
    QTemporaryDir config;
    QTemporaryDir program;
    ScriptedPrompts prompts;
    std::unique_ptr<TForm1> editor;
    std::unique_ptr<TForm2> batch;

    // Prepares the folders; call create() afterwards (tests may first write settings).
    EditorHarness() {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        paths::setProgramFolder(program.path());
    }
    ~EditorHarness() {
        batch.reset();
        editor.reset();
        paths::setProgramFolder(QString());
    }

    TForm1& create(bool answerSendToQuestion = false) {
        editor = std::make_unique<TForm1>();
        batch = std::make_unique<TForm2>(editor->settings(), editor.get());
        editor->setCompanions({batch.get(), nullptr, nullptr, nullptr});
        // The start-up question is answered once so later tests see no stray question.
        editor->settings().writeBool("sendto", !answerSendToQuestion);
        return *editor;
    }

    template <typename T> T* find(const char* name) const { return editor->findChild<T*>(QString::fromLatin1(name)); }

    QString folder() const { return program.path() + QLatin1Char('/'); }
};

} // namespace vistrel::test
