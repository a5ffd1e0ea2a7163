/*
 * Stands in for the user while a test runs: constructing the object hands it to setPrompts, and
 * destroying it hands over null. A dialog call first adds an entry to shown, then keeps its
 * request where there is more to check, then takes its answer from the front of its own queue
 * through take(). The queues are independent, so a test fills them before it triggers the code
 * that asks, and reads shown and the last requests afterwards.
 */
#pragma once
// Prompts for tests: records every message and dialog, answers dialogs from queues. An empty
// queue answers like a cancelled dialog (or "No" for a question).
#include "ui/common/prompts.h"

#include <QStringList>

#include <deque>
#include <optional>

namespace vistrel::test {

// The text of a font or colour dialog is empty, that of a number dialog is the proposed value in
// decimal, and that of a folder dialog is its title.
struct Shown {
    QString kind;  // "error", "warning", "information", "question", "saveChanges", "open", "save", "folder",
                   // "font", "colour", "number", "choose"
    QString text;  // the message, or the dialog's filter / proposed name
};

class ScriptedPrompts final : public Prompts {
public:
    // Two of these must not overlap: when the first goes away it passes null to setPrompts,
    // although the second is still alive.
    ScriptedPrompts() { setPrompts(this); }
    ~ScriptedPrompts() override { setPrompts(nullptr); }

    std::deque<bool> questionAnswers;
    std::deque<SaveChoice> saveChangesAnswers; // empty: Cancel
    std::deque<int> actionAnswers;             // empty: OK (-1)
    // One list answers one dialog, so a dialog returning two files takes a single entry with two
    // names.
    std::deque<QStringList> openAnswers;
    // A nullopt in the queue cancels that one dialog and lets later ones be answered.
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<QString>> folderAnswers;
    std::deque<std::optional<QFont>> fontAnswers;
    std::deque<std::optional<QColor>> colourAnswers;
    std::deque<std::optional<int>> numberAnswers;
    std::deque<int> chooseAnswers; // button indexes; an empty queue closes the box (-1)

    // Grows for the life of the object, so a test that asks twice compares counts from before and
    // after.
    QList<Shown> shown;
    std::optional<OpenFilesRequest> lastOpen;
    std::optional<SaveFileRequest> lastSave;
    std::optional<NumberRequest> lastNumber;
    QStringList lastButtons;
    QStringList lastActions; // the action buttons of the last information box that had some

    // Messages of one kind, in order.
    QStringList messages(const QString& kind) const {
        QStringList result;
        for (const Shown& s : shown)
            if (s.kind == kind)
                result << s.text;
        return result;
    }
    int count(const QString& kind) const { return int(messages(kind).size()); }

    void error(QWidget*, const QString& text) override { shown.append({"error", text}); }
    void warning(QWidget*, const QString& text) override { shown.append({"warning", text}); }
    void information(QWidget*, const QString& text) override { shown.append({"information", text}); }
    bool question(QWidget*, const QString& text) override {
        shown.append({"question", text});
        return take(questionAnswers, false);
    }
    SaveChoice saveChanges(QWidget*, const QString& text) override {
        shown.append({"saveChanges", text});
        return take(saveChangesAnswers, SaveChoice::Cancel);
    }
    // Recorded under the same kind as a plain information box, so messages("information") returns
    // both.
    int informationWithActions(QWidget*, const QString& text, const QStringList& actions) override {
        shown.append({"information", text});
        lastActions = actions;
        return take(actionAnswers, -1);
    }
    QStringList openFiles(QWidget*, const OpenFilesRequest& request) override {
        shown.append({"open", request.filter});
        lastOpen = request;
        return take(openAnswers, QStringList());
    }
    std::optional<QString> saveFile(QWidget*, const SaveFileRequest& request) override {
        shown.append({"save", request.fileName});
        lastSave = request;
        std::optional<QString> answer = take(saveAnswers, std::optional<QString>());
        // A scripted name goes through withDefaultSuffix, so the caller gets that result and not
        // the queued text. A cancelled dialog has no name to complete.
        if (answer)
            answer = withDefaultSuffix(*answer, request.defaultSuffix);
        return answer;
    }
    std::optional<QString> pickFolder(QWidget*, const QString& title, const QString&) override {
        shown.append({"folder", title});
        return take(folderAnswers, std::optional<QString>());
    }
    std::optional<QFont> pickFont(QWidget*, const QFont&) override {
        shown.append({"font", QString()});
        return take(fontAnswers, std::optional<QFont>());
    }
    std::optional<QColor> pickColour(QWidget*, const QColor&) override {
        shown.append({"colour", QString()});
        return take(colourAnswers, std::optional<QColor>());
    }
    int choose(QWidget*, const QString& text, const QStringList& buttons) override {
        shown.append({"choose", text});
        lastButtons = buttons;
        return take(chooseAnswers, -1);
    }
    std::optional<int> number(QWidget*, const NumberRequest& request) override {
        shown.append({"number", QString::number(request.value)});
        lastNumber = request;
        return take(numberAnswers, std::optional<int>());
    }

private:
    // With {1, 0} queued and a fallback of -1, three calls give 1, 0 and -1.
    template <typename T> static T take(std::deque<T>& queue, T fallback) {
        if (queue.empty())
            return fallback;
        // Copied before pop_front(), which destroys the element that front() refers to.
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

} // namespace vistrel::test
