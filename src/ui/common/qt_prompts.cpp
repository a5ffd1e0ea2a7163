/*
 * Asks the user for answers through Qt's stock dialogs and hands them back as plain values.
 * Callers go through prompts(), which gives the Qt implementation unless setPrompts() has put
 * another object in its place. A cancelled dialog comes back as an empty list or an empty
 * optional, so callers test the result and need no error path. The free functions at the end
 * rework file names and filter texts; saveFile() relies on both of them.
 */
#include "prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QInputDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>

namespace vistrel {

namespace {

// A "\r" in a message stands for a line break.
QString messageText(const QString& text) {
    QString result = text;
    // The pair has to go first: with the single replacement alone, "a\r\nb" would become "a\n\nb"
    // and show an empty line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

class QtPrompts final : public Prompts {
public:
    void error(QWidget* parent, const QString& text) override {
        QMessageBox::critical(parent, QApplication::applicationName(), messageText(text), QMessageBox::Ok);
    }
    void warning(QWidget* parent, const QString& text) override {
        QMessageBox::warning(parent, QApplication::applicationName(), messageText(text), QMessageBox::Ok);
    }
    void information(QWidget* parent, const QString& text) override {
        QMessageBox::information(parent, QApplication::applicationName(), messageText(text), QMessageBox::Ok);
    }
    // Any outcome other than Yes counts as no, so closing the box with Escape gives false.
    bool question(QWidget* parent, const QString& text) override {
        return QMessageBox::question(parent, QApplication::applicationName(), messageText(text),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    QStringList openFiles(QWidget* parent, const OpenFilesRequest& request) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        dialog.setNameFilter(toQtFilter(request.filter));
        // A given name opens its own folder with the file preselected: "/pics/cat.png" gives
        // "/pics" and "cat.png". A relative name is resolved against the current directory.
        if (!request.fileName.isEmpty()) {
            const QFileInfo info(request.fileName);
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
        dialog.setSizeGripEnabled(true);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }
    std::optional<QString> saveFile(QWidget* parent, const SaveFileRequest& request) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(toQtFilter(request.filter));
        // The dialog gets the suffix without its dot (".png" becomes "png"); the request keeps its
        // own form for withDefaultSuffix() below.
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
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // A name that the dialog returned without a suffix is completed here.
        return withDefaultSuffix(dialog.selectedFiles().first(), request.defaultSuffix);
    }
    std::optional<QString> pickFolder(QWidget* parent, const QString& title, const QString& start) override {
        const QString folder = QFileDialog::getExistingDirectory(parent, title, start);
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    }
    std::optional<QFont> pickFont(QWidget* parent, const QFont& initial) override {
        bool ok = false;
        // A cancelled getFont() returns the initial font, so only the flag tells a cancel from a
        // font confirmed unchanged.
        const QFont font = QFontDialog::getFont(&ok, initial, parent);
        if (!ok)
            return std::nullopt;
        return font;
    }
    std::optional<QColor> pickColour(QWidget* parent, const QColor& initial) override {
        // A cancel is reported as an invalid colour, so no separate flag is needed.
        const QColor colour = QColorDialog::getColor(initial, parent);
        if (!colour.isValid())
            return std::nullopt;
        return colour;
    }

    std::optional<int> number(QWidget* parent, const NumberRequest& request) override {
        bool ok = false;
        const int value = QInputDialog::getInt(parent, request.title, request.label, request.value, request.minimum,
                                               request.maximum, 1, &ok);
        if (!ok)
            return std::nullopt;
        return value;
    }
};

Prompts* installed = nullptr;

} // namespace

// The Qt object is built on the first call and then reused. A reference that a caller keeps does
// not follow a later setPrompts().
Prompts& prompts() {
    static QtPrompts qtPrompts;
    return installed ? *installed : qtPrompts;
}

// The replacement is not owned here and must live as long as it is installed; null brings the Qt
// dialogs back.
void setPrompts(Prompts* replacement) { installed = replacement; }

QString withDefaultSuffix(const QString& fileName, const QString& defaultSuffix) {
    if (fileName.isEmpty() || defaultSuffix.isEmpty())
        return fileName;
    // An existing suffix wins even when it differs: with the default "png", "a.jpg" stays as it
    // is, while "a" becomes "a.png".
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    QString suffix = defaultSuffix;
    if (!suffix.startsWith(u'.'))
        suffix.prepend(u'.');
    return fileName + suffix;
}

QString toQtFilter(const QString& filter) {
    // "Pictures|*.png;*.jpg" becomes "Pictures (*.png *.jpg)", the form QFileDialog parses. Text
    // without a bar is passed on as it stands.
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter;
    QString patterns = filter.mid(bar + 1);
    patterns.replace(u';', u' ');
    return filter.left(bar) + QStringLiteral(" (") + patterns + u')';
}

} // namespace vistrel
