#pragma once
// The named, captioned controls of every window, in the order the window made them. Windows
// make their controls, menus and menu items through a ControlBuilder, which gives each its
// name (objectName), caption and hint and records it under the window's tag ("[F1]" main,
// "[F2]" batch, "[F3]" options, "[F5]" copyright). Language files are applied and their
// template is written by walking these records; tests find controls by the same names.
//
// Captions and hints are read and set on the named control itself:
//   object with a "caption" property   that property (for composite controls such as a panel
//                                      with a title label: the property sets the title)
//   QAbstractButton, QLabel            text
//   QGroupBox                          title
//   QMenu                              title (the text of its entry in the parent menu)
//   QAction                            text
//   page of a QTabWidget               its tab's text
//   window                             window title
//   anything else (QLineEdit, ...)     no caption
// The hint is the tool tip (for menus and menu items the status tip, which also becomes the
// tool tip; for tab pages the tab's tool tip).
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QMenu;
class QMenuBar;
class QTabWidget;
class QAction;

namespace vistrel {

namespace window_tags {
inline constexpr char kMain[] = "[F1]";
inline constexpr char kBatch[] = "[F2]";
inline constexpr char kOptions[] = "[F3]";
inline constexpr char kCopyright[] = "[F5]";
// Windows that take no texts from language files still record their controls.
inline constexpr char kAbout[] = "[About]";
} // namespace window_tags

struct ControlRecord {
    QString windowTag;
    QString name;
    QPointer<QObject> control;
    int order = 0; // position in the window's creation order, from 0
};

QString captionOf(const QObject* control);
// Does nothing on a control without a caption.
void setCaption(QObject* control, const QString& caption);
bool hasCaption(const QObject* control);
QString hintOf(const QObject* control);
void setHint(QObject* control, const QString& hint);

class ControlBuilder {
public:
    // Records under windowTag; the window's records leave the registry when it is destroyed.
    ControlBuilder(QWidget* window, QString windowTag);
    ControlBuilder(const ControlBuilder&) = delete;
    ControlBuilder& operator=(const ControlBuilder&) = delete;

    // A new T (constructed with the parent) with its name, caption (when T has one and the
    // caption is not empty) and hint, recorded.
    template <class T>
    T* make(QWidget* parent, const char* name, const QString& caption = {}, const QString& hint = {}) {
        T* control = new T(parent);
        applyName(control, name);
        if (!caption.isEmpty())
            setCaption(control, caption);
        if (!hint.isEmpty())
            setHint(control, hint);
        record(control);
        return control;
    }

    // A menu item appended to the menu.
    QAction* item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {});
    // A menu appended to the menu bar.
    QMenu* menu(QMenuBar* bar, const char* name, const QString& caption);
    // A submenu appended to a menu.
    QMenu* submenu(QMenu* parent, const char* name, const QString& caption);
    // Names the page and adds it to the tabs with the caption as its tab text.
    QWidget* tab(QTabWidget* tabs, QWidget* page, const char* name, const QString& caption);

    // Records a control made otherwise; it must already carry its name.
    void record(QObject* control);

    QWidget* window() const { return window_; }
    const QString& windowTag() const { return tag_; }

private:
    static void applyName(QObject* control, const char* name);

    QPointer<QWidget> window_;
    QString tag_;
};

// Every recorded control of living windows with this tag, window by window (in the order the
// windows recorded their first control), each window's controls in creation order.
std::vector<ControlRecord> registeredControls(const QString& windowTag);
// The recorded control of that name in the first living window with the tag; nullptr when
// none.
QObject* registeredControl(const QString& windowTag, const QString& name);

} // namespace vistrel
