// The editor's main menu.
#include "ui/main/main_window.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vistrel {

using namespace main_texts;

namespace {
QAction* item(QMenu* menu, const char* name, const char* caption, QKeySequence shortcut = {}) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QMenu* submenu(QMenu* parent, const char* name, const char* caption) {
    QMenu* menu = parent->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

QMenu* topMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}
} // namespace

void TForm1::buildMenus() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = topMenu(MainMenu1, "File1", kMenuFile);
    connect(item(file, "Open1", kMenuOpen), &QAction::triggered, this, &TForm1::Open1Click);
    connect(item(file, "Save1", kMenuSave), &QAction::triggered, this, &TForm1::sSpeedButton3Click);
    file->addSeparator();
    QMenu* exportMenu = submenu(file, "Export1", kMenuExport);
    connect(item(exportMenu, "BMP1", kMenuBmp), &QAction::triggered, this, &TForm1::BMP1Click);
    connect(item(exportMenu, "PNG1", kMenuPng), &QAction::triggered, this, &TForm1::PNG1Click);
    file->addSeparator();
    connect(item(file, "Options1", kMenuOptions), &QAction::triggered, this, &TForm1::Options1Click);
    file->addSeparator();
    QMenu* last = submenu(file, "Lastopenedpicture1", kMenuLast);
    NA1 = item(last, "NA1", kNA);
    connect(NA1, &QAction::triggered, this, &TForm1::NA1Click);
    file->addSeparator();
    connect(item(file, "Exit1", kMenuExit), &QAction::triggered, this, &TForm1::Exit1Click);

    QMenu* edit = topMenu(MainMenu1, "Edit1", kMenuEdit);
    connect(item(edit, "Undo1", kMenuUndo, QKeySequence(Qt::CTRL | Qt::Key_Z)), &QAction::triggered, this,
            &TForm1::sSpeedButton9Click);
    edit->addSeparator();
    connect(item(edit, "Copy1", kMenuCopy, QKeySequence(Qt::CTRL | Qt::Key_C)), &QAction::triggered, this,
            &TForm1::Copy1Click);
    connect(item(edit, "Paste1", kMenuPaste, QKeySequence(Qt::CTRL | Qt::Key_V)), &QAction::triggered, this,
            &TForm1::Paste1Click);

    QMenu* tools = topMenu(MainMenu1, "ools1", kMenuTools);
    Multicompress1 = item(tools, "Multicompress1", kMenuMulti, QKeySequence(Qt::Key_F5));
    connect(Multicompress1, &QAction::triggered, this, &TForm1::sSpeedButton5Click);
    Resize1 = item(tools, "Resize1", kMenuResize);
    Resize1->setEnabled(false);
    connect(Resize1, &QAction::triggered, this, &TForm1::sSpeedButton8Click);
    Compressiongraph1 = item(tools, "Compressiongraph1", kMenuGraph);
    Compressiongraph1->setEnabled(false);
    Copyright1 = submenu(tools, "Copyright1", kMenuCopyright);
    Copyright1->setEnabled(false);
    connect(item(Copyright1, "Addtopicture1", kMenuAddToPicture, QKeySequence(Qt::Key_F6)), &QAction::triggered,
            this, &TForm1::Addtopicture1Click);
    connect(item(Copyright1, "Setup1", kMenuSetup), &QAction::triggered, this, &TForm1::Setup1Click);
    EXIF1 = item(tools, "EXIF1", kMenuExif);
    EXIF1->setEnabled(false);
    GPSinfo1 = item(tools, "GPSinfo1", kMenuGps);
    GPSinfo1->setEnabled(false);
    buildEffectsMenu();
    effectsToolsItem_ = tools->addMenu(EffectsMenu);
    effectsToolsItem_->setText(QString::fromUtf8(kMenuEffects));
    effectsToolsItem_->setObjectName(QStringLiteral("Effects1"));

    Language1 = topMenu(MainMenu1, "Language1", kMenuLanguage);
    QMenu* about = topMenu(MainMenu1, "About1", kMenuAbout);
    connect(item(about, "About2", kMenuAbout), &QAction::triggered, this, &TForm1::About2Click);
}

} // namespace vistrel
