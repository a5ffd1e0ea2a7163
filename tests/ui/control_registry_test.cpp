// The control registry: a window's named controls found by a walk over its window tag, with
// their captions and hints, in creation order, for every kind of captioned control.
#include "ui/batch/batch_texts.h"
#include "ui/batch/batch_window.h"
#include "ui/common/control_registry.h"

#include "core/settings_store.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vistrel;

namespace {

// A composite control: a frame whose caption is shown by an inner title label, as floating
// panels do. The caption property puts the caption on the named frame itself.
class TitledPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    // The label is a child of the frame, so Qt deletes it with the panel. It gets no object name,
    // so a lookup by name finds the frame and not the label.
    explicit TitledPanel(QWidget* parent) : QFrame(parent), title_(new QLabel(this)) {}
    QString caption() const { return title_->text(); }
    void setCaption(const QString& caption) { title_->setText(caption); }
    // Lets a test read the text on the inner label itself, apart from the caption property that
    // `captionOf` could go through.
    QLabel* title() const { return title_; }

private:
    QLabel* title_;
};

// Shared by each TestWindow, so a lookup with this tag returns the records of all those alive at
// that moment. The fixed counts of 12 and 24 below hold because each test destroys its windows
// before the next one starts.
const QString kTag = QStringLiteral("[T1]");

// A window with one control of every kind, made through the builder.
struct TestWindow {
    // The root of the Qt object tree. The pointers below own nothing: the controls go with this
    // widget, and their records are expected to go with them.
    QWidget window;
    QMenuBar* bar = nullptr;
    QTabWidget* tabs = nullptr;
    QMenu* file = nullptr;
    QMenu* recent = nullptr;
    QAction* open = nullptr;
    QWidget* page = nullptr;
    QGroupBox* group = nullptr;
    QToolButton* tool = nullptr;
    QPushButton* push = nullptr;
    QCheckBox* check = nullptr;
    QRadioButton* radio = nullptr;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    TitledPanel* panel = nullptr;

    // The order of the `build` calls is the order the registry reports, and the table in the first
    // test repeats it row by row. A control added or moved here needs the same change there, and
    // the counts of 12 and 24 change with it.
    TestWindow() {
        window.setWindowTitle(QStringLiteral("Test window"));
        // The builder is a local that ends with this constructor, while the records it made are
        // read long after it.
        ControlBuilder build(&window, kTag);
        auto* layout = new QVBoxLayout(&window);
        bar = new QMenuBar(&window);
        layout->setMenuBar(bar);
        file = build.menu(bar, "File1", QStringLiteral("&File"));
        open = build.item(file, "Open1", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
        recent = build.submenu(file, "Recent1", QStringLiteral("Recent"));
        tabs = new QTabWidget(&window);
        layout->addWidget(tabs);
        // The page is made without a parent and reaches its tab through the builder. Its caption
        // is the text on the tab, not a property of the page, which is why the tests read it back
        // with `tabText(0)`.
        page = build.tab(tabs, new QWidget, "sTabSheet1", QStringLiteral("Input picture"));
        // The group sits on the page and the tool button in the group, so the controls lie at
        // different depths while their records still form one flat list.
        group =
            build.make<QGroupBox>(page, "sGroupBox1", QStringLiteral("Font"), QStringLiteral("group hint"));
        tool = build.make<QToolButton>(group, "sSpeedButton1", QStringLiteral("Open picture(s)"));
        push = build.make<QPushButton>(&window, "GO_BUTTON", QStringLiteral("GO !"));
        check = build.make<QCheckBox>(&window, "sCheckBox1", QStringLiteral("Auto preview"));
        radio = build.make<QRadioButton>(&window, "sRadioButton1", QStringLiteral("Up left"));
        label = build.make<QLabel>(&window, "sLabel2", QStringLiteral("v6.xx"));
        // The empty string here is not a caption: a line edit belongs to the controls that have
        // none. The last argument is its hint.
        edit = build.make<QLineEdit>(&window, "sEdit1", QString(), QStringLiteral("edit hint"));
        panel = build.make<TitledPanel>(&window, "AmmountPanel", QStringLiteral("Amount"));
        // Each control made here is recorded once (other test windows may share the tag).
        const QList<QObject*> mine = window.findChildren<QObject*>();
        int recorded = 0;
        for (const ControlRecord& record : registeredControls(kTag))
            recorded += mine.contains(record.control.data()) ? 1 : 0;
        // Two menus, one item, one tab page and eight controls from `make` give 12. The menu bar,
        // the tab widget and the layout come from plain `new` and leave no record. Filtering by
        // `mine` keeps the count at 12 even when a second window with the same tag is alive.
        QCOMPARE(recorded, 12);
    }
};

} // namespace

class ControlRegistryTest : public QObject {
    Q_OBJECT

private slots:
    // Compares each record with a row of the table at the same index, so names, captions and
    // creation order are checked together.
    void walkFindsEveryNamedControlWithItsCaptionInCreationOrder() {
        TestWindow w;
        struct Expected {
            const char* name;
            // Kept apart from the text because an empty caption and no caption both read as an
            // empty string. The sEdit1 row is the case without one.
            bool hasCaption;
            QString caption;
        };
        const Expected expected[] = {
            {"File1", true, QStringLiteral("&File")},
            {"Open1", true, QStringLiteral("&Open")},
            {"Recent1", true, QStringLiteral("Recent")},
            {"sTabSheet1", true, QStringLiteral("Input picture")},
            {"sGroupBox1", true, QStringLiteral("Font")},
            {"sSpeedButton1", true, QStringLiteral("Open picture(s)")},
            {"GO_BUTTON", true, QStringLiteral("GO !")},
            {"sCheckBox1", true, QStringLiteral("Auto preview")},
            {"sRadioButton1", true, QStringLiteral("Up left")},
            {"sLabel2", true, QStringLiteral("v6.xx")},
            {"sEdit1", false, QString()},
            {"AmmountPanel", true, QStringLiteral("Amount")},
        };
        const std::vector<ControlRecord> records = registeredControls(kTag);
        // Must come before the loop: QCOMPARE leaves the function on a mismatch, so `expected[i]`
        // cannot run past the end of the table.
        QCOMPARE(int(records.size()), int(std::size(expected)));
        for (int i = 0; i < int(records.size()); ++i) {
            const ControlRecord& record = records[size_t(i)];
            const Expected& e = expected[i];
            QCOMPARE(record.windowTag, kTag);
            QCOMPARE(record.name, QLatin1String(e.name));
            QCOMPARE(record.order, i);
            // Checked first because the next lines go through this pointer.
            QVERIFY(record.control);
            QCOMPARE(record.control->objectName(), QLatin1String(e.name));
            QCOMPARE(hasCaption(record.control), e.hasCaption);
            QCOMPARE(captionOf(record.control), e.caption);
            // Tests and language files find the same control by its name.
            QObject* found = w.window.findChild<QObject*>(QLatin1String(e.name));
            QCOMPARE(found, record.control.data());
            QCOMPARE(registeredControl(kTag, QLatin1String(e.name)), record.control.data());
        }
        QCOMPARE(w.open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        // A submenu appears in its parent menu as an action, so the parent's list holds
        // `menuAction()` and not the menu itself.
        QVERIFY(w.file->actions().contains(w.recent->menuAction()));
    }

    // Each case pairs a control with a lambda that reads the text from the Qt property the user
    // sees. A caption that `setCaption` stored somewhere else would satisfy `captionOf` but fail
    // on `shown()`.
    void setCaptionShowsOnEveryKind() {
        TestWindow w;
        using Shown = std::function<QString()>;
        const std::pair<QObject*, Shown> cases[] = {
            {w.file, [&] { return w.file->menuAction()->text(); }},
            {w.open, [&] { return w.open->text(); }},
            {w.recent, [&] { return w.recent->menuAction()->text(); }},
            {w.page, [&] { return w.tabs->tabText(0); }},
            {w.group, [&] { return w.group->title(); }},
            {w.tool, [&] { return w.tool->text(); }},
            {w.push, [&] { return w.push->text(); }},
            {w.check, [&] { return w.check->text(); }},
            {w.radio, [&] { return w.radio->text(); }},
            {w.label, [&] { return w.label->text(); }},
            {w.panel, [&] { return w.panel->title()->text(); }},
            {&w.window, [&] { return w.window.windowTitle(); }},
        };
        for (const auto& [control, shown] : cases) {
            // Built from the control's own name, for example "New Open1", so a caption that lands
            // on the wrong control shows up as a mismatch.
            const QString caption = QStringLiteral("New ") + control->objectName();
            setCaption(control, caption);
            QCOMPARE(shown(), caption);
            QCOMPARE(captionOf(control), caption);
        }
        // A control without a caption keeps its text.
        w.edit->setText(QStringLiteral("typed"));
        // The text of a line edit is what the user typed, so setting a caption must leave it
        // alone, and reading one must not return it.
        setCaption(w.edit, QStringLiteral("caption"));
        QCOMPARE(w.edit->text(), QStringLiteral("typed"));
        QCOMPARE(captionOf(w.edit), QString());
    }

    void hintsAreSetAndReadOnTheNamedControl() {
        TestWindow w;
        QCOMPARE(hintOf(w.group), QStringLiteral("group hint"));
        QCOMPARE(hintOf(w.edit), QStringLiteral("edit hint"));
        // A menu item without a hint has none (its tool tip would fall back to its text).
        QCOMPARE(hintOf(w.open), QString());
        QCOMPARE(hintOf(w.file), QString());
        QCOMPARE(hintOf(w.page), QString());
        // The element type is spelled out because the pointers have different classes, from which
        // a braced list cannot deduce a common one.
        for (QObject* control :
             std::initializer_list<QObject*>{w.file, w.open, w.recent, w.page, w.tool, w.label, w.panel}) {
            const QString hint = QStringLiteral("Hint of ") + control->objectName();
            setHint(control, hint);
            QCOMPARE(hintOf(control), hint);
        }
        // Page and menu hints end up where the user can see them: the page's on its tab, the
        // item's and the submenu's as the status tip of their actions.
        QCOMPARE(w.tabs->tabToolTip(0), QStringLiteral("Hint of sTabSheet1"));
        QCOMPARE(w.open->statusTip(), QStringLiteral("Hint of Open1"));
        QCOMPARE(w.recent->menuAction()->statusTip(), QStringLiteral("Hint of Recent1"));
        QCOMPARE(w.tool->toolTip(), QStringLiteral("Hint of sSpeedButton1"));
    }

    // Two windows share one tag and a third has its own, which shows that records are grouped by
    // tag, counted per window and dropped when their window is destroyed.
    void registryKeepsWindowsApartAndForgetsDestroyedOnes() {
        auto first = std::make_unique<TestWindow>();
        QWidget other;
        {
            ControlBuilder build(&other, QStringLiteral("[T2]"));
            build.make<QLabel>(&other, "Other1", QStringLiteral("other"));
        }
        // Made after `first`, so with both alive its records follow: indexes 0 to 11 belong to
        // `first` and 12 to 23 to `second`.
        auto second = std::make_unique<TestWindow>();
        // The builder is gone; its records stay while the window lives.
        QCOMPARE(int(registeredControls(QStringLiteral("[T2]")).size()), 1);
        std::vector<ControlRecord> records = registeredControls(kTag);
        QCOMPARE(int(records.size()), 24);
        QCOMPARE(records[0].control.data(), first->file);
        QCOMPARE(records[12].control.data(), second->file);
        // The index in the returned list runs on across windows, but `order` starts again at 0 for
        // each window.
        QCOMPARE(records[12].order, 0);

        first.reset();
        records = registeredControls(kTag);
        QCOMPARE(int(records.size()), 12);
        // With the first window's 12 records gone, what was at index 12 is now at index 0, and the
        // lookup by name finds the surviving File1.
        QCOMPARE(records[0].control.data(), second->file);
        QCOMPARE(registeredControl(kTag, QStringLiteral("File1")), second->file);
        second.reset();
        QVERIFY(registeredControls(kTag).empty());
        QCOMPARE(registeredControl(kTag, QStringLiteral("File1")), nullptr);
    }

    void batchWindowRecordsItsCaptionedControls() {
        QTemporaryDir config;
        // Set before the store is made, so that the store finds its folder under the temporary
        // one. The folder is declared first and therefore removed last, after the window and the
        // store.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        SettingsStore settings;
        TForm2 batch(settings);
        // The first records of the window in creation order, beginning with the window itself. A
        // control made earlier in the batch window shifts these indexes.
        const std::pair<const char*, QString> expected[] = {
            {"TForm2", QString::fromUtf8(batch_texts::kBatchCaption)}, // the window's title
            {"sBitBtn11", QString::fromUtf8(batch_texts::kOpenFiles)},
            {"sBitBtn1", QString::fromUtf8(batch_texts::kSelectDirs)},
            {"sPanel22", QString::fromUtf8(batch_texts::kFiles)},
            {"sPanel23", QStringLiteral("0")},
            {"GO_BUTTON", QString::fromUtf8(batch_texts::kGo)},
        };
        const std::vector<ControlRecord> records =
            registeredControls(QString::fromLatin1(window_tags::kBatch));
        // The table covers just the start of the list, hence "more than" and not "equal". The
        // check also keeps `records[i]` within bounds.
        QVERIFY(records.size() > std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            QCOMPARE(records[i].name, QLatin1String(expected[i].first));
            QCOMPARE(captionOf(records[i].control), expected[i].second);
        }
        // The counter panel goes from "0" to "2". It is looked up through the registry again, so
        // the caption read is the current one and not a copy taken with the record.
        batch.appendFiles({QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")});
        QCOMPARE(captionOf(
                     registeredControl(QString::fromLatin1(window_tags::kBatch), QStringLiteral("sPanel23"))),
                 QStringLiteral("2"));
    }
};

QTEST_MAIN(ControlRegistryTest)
#include "control_registry_test.moc"
