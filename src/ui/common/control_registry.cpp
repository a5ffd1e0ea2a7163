/*
 * Keeps one process-wide list of the controls that windows record, and reads or writes their
 * captions and hints through type checks. A ControlBuilder names a control before it records it,
 * because record() copies the object name into the entry and looks for duplicates by it. Entries
 * hold the control through a QPointer, so a control deleted early leaves a null that both lookups
 * skip, while a window's entries go together when it is destroyed. captionOf, setCaption and
 * hasCaption test the same kinds of control and have to change together.
 */
#include "ui/common/control_registry.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QTabWidget>

#include <algorithm>

namespace vistrel {

namespace {

constexpr char kCaptionProperty[] = "caption";

// A page of a QTabWidget sits in the tab widget's inner stack.
struct TabPage {
    // Null means that the control is not a tab page; callers test this before they use index.
    QTabWidget* tabs = nullptr;
    int index = -1;
};

TabPage tabPageOf(const QObject* control) {
    const auto* page = qobject_cast<const QWidget*>(control);
    if (!page || !page->parentWidget())
        return {};
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    if (!tabs)
        return {};
    // Being two levels below a tab widget is not enough: a child of its tab bar is too, and
    // indexOf gives -1 for it.
    const int index = tabs->indexOf(page);
    return index < 0 ? TabPage{} : TabPage{tabs, index};
}

bool hasCaptionProperty(const QObject* control) {
    return control->metaObject()->indexOfProperty(kCaptionProperty) >= 0;
}

// One entry of the registry: the record and the window it belongs to.
struct Entry {
    // Only compared as a key, never dereferenced, so it may still be used while the window is
    // being destroyed.
    const QObject* window;
    ControlRecord record;
};

// Main thread only, like every window.
std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

void forgetWindow(const QObject* window) {
    std::erase_if(registry(), [window](const Entry& entry) { return entry.window == window; });
}

} // namespace

QString captionOf(const QObject* control) {
    if (!control)
        return {};
    // The property is tested first so that a composite control decides for itself what its caption
    // is, even when it derives from one of the classes below.
    if (hasCaptionProperty(control))
        return control->property(kCaptionProperty).toString();
    if (const auto* action = qobject_cast<const QAction*>(control))
        return action->text();
    // A QMenu is a popup and counts as a window, so it has to be caught before the isWindow()
    // test, which would give its window title instead.
    if (const auto* menu = qobject_cast<const QMenu*>(control))
        return menu->title();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    // The class checks come before the tab check: a QGroupBox used as a tab page gives its own
    // title, not the text of its tab.
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    if (const TabPage page = tabPageOf(control); page.tabs)
        return page.tabs->tabText(page.index);
    if (const auto* widget = qobject_cast<const QWidget*>(control); widget && widget->isWindow())
        return widget->windowTitle();
    return {};
}

bool hasCaption(const QObject* control) {
    if (!control)
        return false;
    if (hasCaptionProperty(control) || qobject_cast<const QAction*>(control) ||
        qobject_cast<const QMenu*>(control) || qobject_cast<const QAbstractButton*>(control) ||
        qobject_cast<const QLabel*>(control) || qobject_cast<const QGroupBox*>(control) ||
        tabPageOf(control).tabs)
        return true;
    const auto* widget = qobject_cast<const QWidget*>(control);
    return widget && widget->isWindow();
}

void setCaption(QObject* control, const QString& caption) {
    if (!control)
        return;
    // The branches follow the order of captionOf, so a caption that was set is read back from the
    // same place.
    if (hasCaptionProperty(control))
        control->setProperty(kCaptionProperty, caption);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setText(caption);
    else if (auto* menu = qobject_cast<QMenu*>(control))
        menu->setTitle(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(caption);
    else if (const TabPage page = tabPageOf(control); page.tabs)
        page.tabs->setTabText(page.index, caption);
    else if (auto* widget = qobject_cast<QWidget*>(control); widget && widget->isWindow())
        widget->setWindowTitle(caption);
}

QString hintOf(const QObject* control) {
    if (!control)
        return {};
    // The status tip, because a QAction's tool tip falls back to its text when it has none.
    if (const auto* action = qobject_cast<const QAction*>(control))
        return action->statusTip();
    // A menu's hint lives on the action that stands for it in its parent menu or menu bar, where
    // setHint also writes it.
    if (const auto* menu = qobject_cast<const QMenu*>(control))
        return menu->menuAction()->statusTip();
    if (const TabPage page = tabPageOf(control); page.tabs)
        return page.tabs->tabToolTip(page.index);
    if (const auto* widget = qobject_cast<const QWidget*>(control))
        return widget->toolTip();
    return {};
}

void setHint(QObject* control, const QString& hint) {
    if (!control)
        return;
    QAction* action = qobject_cast<QAction*>(control);
    // A menu is not a QAction, so the cast above gave null; its menuAction() takes over and shares
    // the branch below.
    if (auto* menu = qobject_cast<QMenu*>(control))
        action = menu->menuAction();
    if (action) {
        // The status tip is what hintOf reads back; the tool tip gets the same text for display.
        action->setStatusTip(hint);
        action->setToolTip(hint);
    } else if (const TabPage page = tabPageOf(control); page.tabs) {
        page.tabs->setTabToolTip(page.index, hint);
    } else if (auto* widget = qobject_cast<QWidget*>(control)) {
        widget->setToolTip(hint);
    }
}

ControlBuilder::ControlBuilder(QWidget* window, QString windowTag)
    : window_(window), tag_(std::move(windowTag)) {
    if (!window)
        qFatal("ControlBuilder needs a window");
    // The lambda captures the plain address and not the builder, which may be gone long before the
    // window. When destroyed is emitted the QWidget part no longer exists, so the address serves
    // for comparison only.
    const QObject* key = window;
    QObject::connect(window, &QObject::destroyed, [key] { forgetWindow(key); });
}

void ControlBuilder::applyName(QObject* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
}

QAction* ControlBuilder::item(QMenu* menu, const char* name, const QString& caption,
                              const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    applyName(action, name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    record(action);
    return action;
}

QMenu* ControlBuilder::menu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    applyName(menu, name);
    record(menu);
    return menu;
}

QMenu* ControlBuilder::submenu(QMenu* parent, const char* name, const QString& caption) {
    QMenu* menu = parent->addMenu(caption);
    applyName(menu, name);
    record(menu);
    return menu;
}

QWidget* ControlBuilder::tab(QTabWidget* tabs, QWidget* page, const char* name, const QString& caption) {
    // The object name goes on the page itself, while its caption is kept by the tab widget;
    // tabPageOf links the two once addTab has run.
    applyName(page, name);
    tabs->addTab(page, caption);
    record(page);
    return page;
}

void ControlBuilder::record(QObject* control) {
    if (!control)
        qFatal("ControlBuilder::record: no control");
    // The name is copied here, so a later setObjectName does not change the name under which the
    // control is found.
    const QString name = control->objectName();
    if (name.isEmpty())
        qWarning("ControlBuilder: a control of %s has no name", qPrintable(tag_));
    const QObject* window = window_.data();
    // Counts the entries this window already has, including those whose control was deleted, so
    // positions are not reused: after two records the next gets 2, even if the first control is
    // gone.
    int order = 0;
    for (const Entry& entry : registry()) {
        if (entry.window != window)
            continue;
        ++order;
        // A name may be used again once its earlier control was deleted. A living duplicate is
        // only warned about and still recorded; registeredControl then returns the earlier one.
        if (entry.record.name == name && entry.record.control)
            qWarning("ControlBuilder: %s%s is made twice", qPrintable(tag_), qPrintable(name));
    }
    ControlRecord record{tag_, name, control, order};
    registry().push_back({window, std::move(record)});
}

std::vector<ControlRecord> registeredControls(const QString& windowTag) {
    // Window by window, in the order each window recorded its first control, so that windows
    // built inside another window's construction do not interleave with it.
    std::vector<const QObject*> windows;
    // Entries with deleted controls count here as well, so a window keeps its place when its first
    // control is gone; the second pass leaves them out.
    for (const Entry& entry : registry())
        if (entry.record.windowTag == windowTag &&
            std::find(windows.begin(), windows.end(), entry.window) == windows.end())
            windows.push_back(entry.window);
    std::vector<ControlRecord> result;
    for (const QObject* window : windows)
        for (const Entry& entry : registry())
            if (entry.window == window && entry.record.windowTag == windowTag && entry.record.control)
                result.push_back(entry.record);
    return result;
}

QObject* registeredControl(const QString& windowTag, const QString& name) {
    // Searches in recording order across windows. Skipping null controls lets a control that was
    // made again under the same name be found behind its dead entry.
    for (const Entry& entry : registry())
        if (entry.record.windowTag == windowTag && entry.record.name == name && entry.record.control)
            return entry.record.control;
    return nullptr;
}

} // namespace vistrel
