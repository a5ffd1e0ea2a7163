#pragma once
// Every message box, question and file / folder / font / colour dialog goes through this
// interface. The desktop program installs QtPrompts; tests install a scripted one, so no test
// ever waits on a real modal dialog.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace vistrel {

struct OpenFilesRequest {
    QString filter;      // "Shown text|*.a;*.b"
    QString fileName;    // preselected file
    bool multiple = true;
};

struct SaveFileRequest {
    QString filter;         // "JPG|*.jpg"
    QString defaultSuffix;  // ".jpg"; added to a typed name that has no extension
    QString fileName;       // proposed name
};

struct NumberRequest {
    QString title;
    QString label;
    int value = 0;   // proposed
    int minimum = 0;
    int maximum = 0;
};

// The answer to "save the changes first?".
enum class SaveChoice { Save, Discard, Cancel };

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual void error(QWidget* parent, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& text) = 0;
    // A confirmation with Yes and No; true for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // Save, Discard or Cancel (closing the box is Cancel).
    virtual SaveChoice saveChanges(QWidget* parent, const QString& text) = 0;
    // An information box with OK and a button for each action; the index of the action
    // pressed, or -1 for OK (every button closes the box).
    virtual int informationWithActions(QWidget* parent, const QString& text, const QStringList& actions) = 0;
    // The chosen files; empty when cancelled.
    virtual QStringList openFiles(QWidget* parent, const OpenFilesRequest& request) = 0;
    // The chosen file (the default suffix already added, the overwrite question answered
    // with Yes); nothing when cancelled.
    virtual std::optional<QString> saveFile(QWidget* parent, const SaveFileRequest& request) = 0;
    virtual std::optional<QString> pickFolder(QWidget* parent, const QString& title, const QString& start) = 0;
    virtual std::optional<QFont> pickFont(QWidget* parent, const QFont& initial) = 0;
    virtual std::optional<QColor> pickColour(QWidget* parent, const QColor& initial) = 0;
    // A whole number typed by the user, within the request's range; nothing when cancelled.
    virtual std::optional<int> number(QWidget* parent, const NumberRequest& request) = 0;
    // A question answered by one of the buttons (captions, first the default): the index of the
    // button pressed, or -1 when the box was closed otherwise.
    virtual int choose(QWidget* parent, const QString& text, const QStringList& buttons) = 0;
};

// The prompts of the running program. Until one is installed, the Qt implementation is used.
Prompts& prompts();
// Installs prompts (not owned); nullptr returns to the Qt implementation.
void setPrompts(Prompts* replacement);

// "name" + suffix when the name's file part has no extension; the name unchanged otherwise.
QString withDefaultSuffix(const QString& fileName, const QString& defaultSuffix);
// The pattern list of a one-entry filter "Text|*.a;*.b" as a Qt dialog filter "Text (*.a *.b)".
QString toQtFilter(const QString& filter);

} // namespace vistrel
