/*
 * Answers the program's questions to the user with Qt message boxes and dialogs, behind the
 * Prompts interface. Callers reach it through prompts(), which yields the replacement set with
 * setPrompts or else one built-in object. Each request shows a dialog, blocks until it closes and
 * turns the result into a plain value. A cancelled file dialog gives an empty list or
 * std::nullopt. The two text helpers at the end prepare filters and complete file names for the
 * file dialogs.
 */
#include "prompts.h"

#include "ui/common/modal_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vistrel {

namespace {

// A "\r" in a message stands for a line break.
QString messageText(const QString& text) {
    QString result = text;
    // Pairs go first: replacing the single "\r" first would turn one "\r\n" into two line breaks.
    // "a\r\nb\rc" becomes "a\nb\nc".
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

// Every box and dialog is shown over the window that asked (showModalOver), so none opens
// hidden behind a window that stays on top.
int showMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QApplication::applicationName(), messageText(text), buttons, parent);
    return showModalOver(box, parent); // the standard button pressed
}

class QtPrompts final : public Prompts {
public:
    void error(QWidget* parent, const QString& text) override {
        showMessage(parent, QMessageBox::Critical, text, QMessageBox::Ok);
    }
    void warning(QWidget* parent, const QString& text) override {
        showMessage(parent, QMessageBox::Warning, text, QMessageBox::Ok);
    }
    void information(QWidget* parent, const QString& text) override {
        showMessage(parent, QMessageBox::Information, text, QMessageBox::Ok);
    }
    bool question(QWidget* parent, const QString& text) override {
        return showMessage(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    SaveChoice saveChanges(QWidget* parent, const QString& text) override {
        switch (showMessage(parent, QMessageBox::Question, text,
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        // Also reached when the box is closed with Escape, so dismissing it neither saves nor
        // discards.
        default:
            return SaveChoice::Cancel;
        }
    }
    int informationWithActions(QWidget* parent, const QString& text, const QStringList& actions) override {
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(), messageText(text),
                        QMessageBox::Ok, parent);
        // Kept in the order of actions, so that a position here is the caller's index.
        QList<QAbstractButton*> buttons;
        for (const QString& action : actions)
            buttons << box.addButton(action, QMessageBox::ActionRole);
        showModalOver(box, parent);
        // Ok is not in the list and gives -1; with two actions, the second one gives 1.
        return int(buttons.indexOf(box.clickedButton()));
    }
    QStringList openFiles(QWidget* parent, const OpenFilesRequest& request) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        dialog.setNameFilter(toQtFilter(request.filter));
        // A given name sets both the starting folder and the selected entry; a relative one is
        // resolved against the current folder.
        if (!request.fileName.isEmpty()) {
            const QFileInfo info(request.fileName);
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
        dialog.setSizeGripEnabled(true);
        if (showModalOver(dialog, parent) != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }
    std::optional<QString> saveFile(QWidget* parent, const SaveFileRequest& request) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(toQtFilter(request.filter));
        QString suffix = request.defaultSuffix;
        if (suffix.startsWith(u'.'))
            suffix.remove(0, 1);
        dialog.setDefaultSuffix(suffix);
        if (!request.fileName.isEmpty()) {
            const QFileInfo info(request.fileName);
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
        dialog.setSizeGripEnabled(true);
        if (showModalOver(dialog, parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // A name that still has no suffix gets the default one here; one the dialog has already
        // completed passes through unchanged.
        return withDefaultSuffix(dialog.selectedFiles().first(), request.defaultSuffix);
    }
    std::optional<QString> pickFolder(QWidget* parent, const QString& title, const QString& start) override {
        const QString folder = QFileDialog::getExistingDirectory(parent, title, start);
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    }
    std::optional<QFont> pickFont(QWidget* parent, const QFont& initial) override {
        // getFont returns the initial font on cancel, so only this flag tells a cancel from a
        // choice.
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, parent);
        if (!ok)
            return std::nullopt;
        return font;
    }
    std::optional<QColor> pickColour(QWidget* parent, const QColor& initial) override {
        const QColor colour = QColorDialog::getColor(initial, parent);
        if (!colour.isValid())
            return std::nullopt;
        return colour;
    }

    std::optional<int> number(QWidget* parent, const NumberRequest& request) override {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(request.title);
        dialog.setLabelText(request.label);
        dialog.setInputMode(QInputDialog::IntInput);
        // The range comes before the value, because the spin box clamps a value to the range in
        // force when it is set.
        dialog.setIntRange(request.minimum, request.maximum);
        dialog.setIntValue(request.value);
        dialog.setIntStep(1);
        if (showModalOver(dialog, parent) != QDialog::Accepted)
            return std::nullopt;
        return dialog.intValue();
    }
    // Returns the position of the pressed button in the caller's list, or -1 when none of them was
    // pressed. The first caption becomes the default button, so Enter picks it.
    int choose(QWidget* parent, const QString& text, const QStringList& buttons) override {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), messageText(text), QMessageBox::NoButton,
                        parent);
        QList<QAbstractButton*> made;
        for (const QString& caption : buttons)
            made << box.addButton(caption, made.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
        if (!made.isEmpty())
            box.setDefaultButton(static_cast<QPushButton*>(made.first()));
        box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
        showModalOver(box, parent);
        return int(made.indexOf(box.clickedButton()));
    }
};

// Not owned: whoever sets it must keep the object alive until it is replaced or reset to null,
// which brings back the built-in dialogs.
Prompts* installed = nullptr;

} // namespace

// The built-in object is made on the first call, even if a replacement is installed. A reference
// kept across setPrompts still points to the earlier object.
Prompts& prompts() {
    static QtPrompts qtPrompts;
    return installed ? *installed : qtPrompts;
}

void setPrompts(Prompts* replacement) { installed = replacement; }

// An empty name or suffix changes nothing, and a name with a suffix of its own is kept. With "jpg"
// or ".jpg", "photo" becomes "photo.jpg" while "photo.png" stays.
QString withDefaultSuffix(const QString& fileName, const QString& defaultSuffix) {
    if (fileName.isEmpty() || defaultSuffix.isEmpty())
        return fileName;
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    QString suffix = defaultSuffix;
    if (!suffix.startsWith(u'.'))
        suffix.prepend(u'.');
    return fileName + suffix;
}

QString toQtFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter;
    QString patterns = filter.mid(bar + 1);
    patterns.replace(u';', u' ');
    return filter.left(bar) + QStringLiteral(" (") + patterns + u')';
}

} // namespace vistrel
