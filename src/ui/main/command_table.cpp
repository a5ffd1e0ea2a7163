/*
 * Holds the editor's commands as data and turns rows into live controls. A control is made by
 * item() or button(), or handed to adopt(); each looks its row up by name, connects the handler to
 * the window and ends in track(), which remembers the control with its need. setState() later
 * records whether a picture, EXIF data or a position is present and passes it on to the remembered
 * controls with that need. Because track() applies the state known so far, controls may be made
 * before or after a setState() call.
 */
#include "ui/main/command_table.h"

#include "ui/common/control_registry.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <cstring>

namespace vistrel {

using namespace main_texts;

namespace {
// Qt maps Qt::CTRL to the Command key on macOS, so these shortcuts follow the platform there as
// well.
QKeySequence ctrl(Qt::Key key) { return QKeySequence(Qt::CTRL | key); }
} // namespace

// Built on the first call and constant from then on, so references and pointers to its rows stay
// valid for the rest of the run.
const std::vector<CommandRow>& commandTable() {
    using Icon = QStyle::StandardPixmap;
    // Fields follow the order of CommandRow. A row that stops after its handler takes
    // Needs::Nothing, so its control is never disabled from here. A toolbar button and a menu item
    // may share a handler and still have different needs, since each row is judged by itself.
    static const std::vector<CommandRow> table{
        // Toolbar
        {"sSpeedButton1",
         kOpen,
         {},
         Icon::SP_DialogOpenButton,
         &TForm1::sSpeedButton1Click,
         Needs::Nothing,
         kOpenHint},
        {"sSpeedButton3",
         kSave,
         {},
         Icon::SP_DialogSaveButton,
         &TForm1::sSpeedButton3Click,
         Needs::Picture,
         kSaveHint},
        {"sSpeedButton9",
         kUndo,
         {},
         Icon::SP_ArrowBack,
         &TForm1::sSpeedButton9Click,
         Needs::Picture,
         kUndoHint},
        {"sSpeedButton4",
         kEffects,
         {},
         Icon::SP_DesktopIcon,
         &TForm1::sSpeedButton4Click,
         Needs::Picture,
         kEffectsHint},
        {"sSpeedButton8",
         kResize,
         {},
         Icon::SP_FileDialogContentsView,
         &TForm1::sSpeedButton8Click,
         Needs::Picture,
         kResizeHint},
        {"sSpeedButton7",
         kGraph,
         {},
         Icon::SP_FileDialogDetailedView,
         &TForm1::sSpeedButton7Click,
         Needs::Picture,
         kGraphHint},
        {"sSpeedButton5",
         kMulti,
         {},
         Icon::SP_DirIcon,
         &TForm1::sSpeedButton5Click,
         Needs::Nothing,
         kMultiHint},
        {"sSpeedButton14",
         nullptr,
         {},
         Icon::SP_DialogHelpButton,
         &TForm1::sSpeedButton14Click,
         Needs::Nothing,
         kDonateHint},
        // Controls of the panes and the quality bar
        {"GEObutton", nullptr, {}, std::nullopt, &TForm1::GEObuttonClick, Needs::Position},
        {"sPanel1", nullptr, {}, std::nullopt, nullptr, Needs::Picture},
        // File
        {"Open1", kMenuOpen, standardKey(QKeySequence::Open, ctrl(Qt::Key_O)), std::nullopt,
         &TForm1::Open1Click},
        {"Save1", kMenuSave, standardKey(QKeySequence::Save, ctrl(Qt::Key_S)), std::nullopt,
         &TForm1::sSpeedButton3Click},
        {"BMP1", kMenuBmp, {}, std::nullopt, &TForm1::BMP1Click},
        {"PNG1", kMenuPng, {}, std::nullopt, &TForm1::PNG1Click},
        {"Options1", kMenuOptions, {}, std::nullopt, &TForm1::Options1Click},
        {"NA1", kNA, {}, std::nullopt, &TForm1::NA1Click},
        {"Exit1", kMenuExit, standardKey(QKeySequence::Quit, ctrl(Qt::Key_Q)), std::nullopt,
         &TForm1::Exit1Click},
        // Edit
        {"Undo1", kMenuUndo, standardKey(QKeySequence::Undo, ctrl(Qt::Key_Z)), std::nullopt,
         &TForm1::sSpeedButton9Click},
        {"Copy1", kMenuCopy, standardKey(QKeySequence::Copy, ctrl(Qt::Key_C)), std::nullopt,
         &TForm1::Copy1Click},
        {"Paste1", kMenuPaste, standardKey(QKeySequence::Paste, ctrl(Qt::Key_V)), std::nullopt,
         &TForm1::Paste1Click},
        // Tools
        {"Multicompress1", kMenuMulti, QKeySequence(Qt::Key_F5), std::nullopt, &TForm1::sSpeedButton5Click},
        {"Resize1", kMenuResize, {}, std::nullopt, &TForm1::sSpeedButton8Click, Needs::Picture},
        {"Compressiongraph1", kMenuGraph, {}, std::nullopt, &TForm1::Compressiongraph1Click, Needs::Picture},
        {"Fittosize1", kMenuFitToSize, ctrl(Qt::Key_T), std::nullopt, &TForm1::Fittosize1Click,
         Needs::Picture},
        {"Reachscore1", kMenuReachScore, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), std::nullopt,
         &TForm1::Reachscore1Click, Needs::Picture},
        {"Copyright1", nullptr, {}, std::nullopt, nullptr, Needs::Picture}, // the submenu
        {"Addtopicture1", kMenuAddToPicture, QKeySequence(Qt::Key_F6), std::nullopt,
         &TForm1::Addtopicture1Click},
        {"Setup1", kMenuSetup, {}, std::nullopt, &TForm1::Setup1Click},
        {"EXIF1", kMenuExif, {}, std::nullopt, &TForm1::EXIF1Click, Needs::Exif},
        {"GPSinfo1", kMenuGps, {}, std::nullopt, &TForm1::GPSinfo1Click, Needs::Position},
        {"Effects1", nullptr, {}, std::nullopt, nullptr, Needs::Picture}, // the Effects submenu's entry
        // About
        {"About2", kMenuAbout, {}, std::nullopt, &TForm1::About2Click},
        {"Checkforupdates1", kMenuCheckUpdates, {}, std::nullopt, &TForm1::Checkforupdates1Click},
    };
    return table;
}

const CommandRow* commandRow(const char* name) {
    // Names are compared by content, because equal literals in different source files need not
    // share an address. The first match wins, so a second row of the same name would never be
    // found.
    for (const CommandRow& row : commandTable())
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

namespace {
// For names written into the layout, where a missing row is a programming error: qFatal() ends the
// program, so the dereference below it never meets nullptr. Use commandRow() where a name may be
// absent.
const CommandRow& rowOf(const char* name) {
    const CommandRow* row = commandRow(name);
    if (!row)
        qFatal("no command row %s", name); // a name in the layout that the table lacks
    return *row;
}
QString captionOf(const CommandRow& row) { return row.caption ? QString::fromUtf8(row.caption) : QString(); }
} // namespace

QAction* CommandSet::item(QMenu* menu, const char* name) {
    const CommandRow& row = rowOf(name);
    QAction* action = controls_.item(menu, row.name, captionOf(row), row.key);
    // The window is the receiver, so Qt drops the connection when the window is destroyed. The
    // signal's checked flag is discarded, as the handlers take no arguments.
    if (row.handler)
        QObject::connect(action, &QAction::triggered, &window_, row.handler);
    track(action, row);
    return action;
}

QToolButton* CommandSet::button(QWidget* parent, const char* name) {
    const CommandRow& row = rowOf(name);
    // A single '&' in a caption is shown as it is, not taken as a mnemonic.
    QToolButton* button = controls_.make<QToolButton>(parent, row.name, captionOf(row).replace("&", "&&"),
                                                      row.hint ? QString::fromUtf8(row.hint) : QString());
    if (row.icon)
        button->setIcon(button->style()->standardIcon(*row.icon));
    // Without a caption the button keeps Qt's default style and shows its icon alone, as
    // sSpeedButton14 does.
    if (row.caption)
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    if (row.handler)
        QObject::connect(button, &QToolButton::clicked, &window_, row.handler);
    track(button, row);
    return button;
}

// A control that is neither an action nor a button, such as a panel, gets no connection even if
// its row has a handler, but its enabling is still tracked.
void CommandSet::adopt(QObject* control, const char* name) {
    const CommandRow& row = rowOf(name);
    if (row.handler) {
        if (auto* action = qobject_cast<QAction*>(control))
            QObject::connect(action, &QAction::triggered, &window_, row.handler);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            QObject::connect(button, &QAbstractButton::clicked, &window_, row.handler);
    }
    track(control, row);
}

// The state is applied at once, so a control made after a picture was loaded starts out enabled.
// All three flags begin as false, so one made earlier with any need other than Nothing starts out
// disabled.
void CommandSet::track(QObject* control, const CommandRow& row) {
    made_.push_back({control, row.needs});
    apply(control, row.needs);
}

// The three states are independent: setState(Needs::Exif, false) disables EXIF1 but leaves
// GPSinfo1 as it was, so the caller has to report Position separately.
void CommandSet::setState(Needs what, bool present) {
    switch (what) {
    case Needs::Nothing:
        return;
    case Needs::Picture:
        picture_ = present;
        break;
    case Needs::Exif:
        exif_ = present;
        break;
    case Needs::Position:
        position_ = present;
        break;
    }
    // Entries are not removed when a control is destroyed; its QPointer turns null and the entry
    // is skipped.
    for (const Made& made : made_)
        if (made.control && made.needs == what)
            apply(made.control, made.needs);
}

void CommandSet::apply(QObject* control, Needs needs) const {
    bool enabled = true;
    switch (needs) {
    case Needs::Nothing:
        // Returning here, rather than enabling, keeps whatever enabled state other code gave the
        // control.
        return; // left as it is
    case Needs::Picture:
        enabled = picture_;
        break;
    case Needs::Exif:
        enabled = exif_;
        break;
    case Needs::Position:
        enabled = position_;
        break;
    }
    // QAction is not a QWidget, so the two need separate casts. Disabling a widget also disables
    // its children, so one row can govern a whole panel.
    if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(enabled);
}

} // namespace vistrel
