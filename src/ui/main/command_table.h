#pragma once
// The editor's commands in one table: each row names a menu item or toolbar button and gives
// its caption, shortcut, icon, handler and when it is enabled. The window lays its menus and
// toolbar out (which menu, which order, separators) and makes every entry through a
// CommandSet, which takes the rest from the row; the enabling after a load, or when the EXIF
// state changes, is the CommandSet's, by the rows' rules.
#include <QKeySequence>
#include <QPointer>
#include <QStyle>

#include <optional>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QToolButton;
class QWidget;

namespace vistrel {

class ControlBuilder;
class TForm1;

// What a command needs before it can be used.
enum class Needs {
    Nothing,
    Picture,  // a picture was loaded (or pasted) and probed
    Exif,     // the picture has EXIF data
    Position, // the picture's EXIF data holds a GPS position
};

struct CommandRow {
    const char* name;    // the object name of the menu item, toolbar button or control
    const char* caption; // UTF-8; nullptr: the control has none (or makes its own)
    QKeySequence key;    // empty: none
    std::optional<QStyle::StandardPixmap> icon; // toolbar buttons
    void (TForm1::*handler)() = nullptr;        // nullptr: the control does its own work
    Needs needs = Needs::Nothing;
    const char* hint = nullptr; // UTF-8; the tool tip of a toolbar button
};

// Every command of the editor window, each once.
const std::vector<CommandRow>& commandTable();
// The row of that name; nullptr when there is none.
const CommandRow* commandRow(const char* name);

class CommandSet {
public:
    CommandSet(TForm1& window, ControlBuilder& controls) : window_(window), controls_(controls) {}

    // The row's menu item, appended to the menu: caption, shortcut and handler from the row.
    QAction* item(QMenu* menu, const char* name);
    // The row's toolbar button: caption (a single "&" shows as it is), icon and handler.
    QToolButton* button(QWidget* parent, const char* name);
    // A control made otherwise (a submenu's entry, a panel, a button with its own caption)
    // follows the enabling rule of the row `name`; the row's handler, if any, is connected.
    void adopt(QObject* control, const char* name);

    // The current state; every command is enabled or disabled by its row's rule at once.
    void setState(Needs what, bool present);

private:
    void track(QObject* control, const CommandRow& row);
    void apply(QObject* control, Needs needs) const;

    TForm1& window_;
    ControlBuilder& controls_;
    struct Made {
        QPointer<QObject> control;
        Needs needs;
    };
    std::vector<Made> made_;
    bool picture_ = false;
    bool exif_ = false;
    bool position_ = false;
};

} // namespace vistrel
