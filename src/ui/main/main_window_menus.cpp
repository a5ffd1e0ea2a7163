// The editor's main menu and its Effects menu.
#include "ui/main/main_window.h"

#include "imaging/effect_table.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/main/amount_panel.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vistrel {

using namespace main_texts;

void TForm1::buildMenus() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    const auto t = [](const char* caption) { return QString::fromUtf8(caption); };
    ControlBuilder& c = controls_;

    QMenu* file = c.menu(MainMenu1, "File1", t(kMenuFile));
    connect(c.item(file, "Open1", t(kMenuOpen), standardKey(QKeySequence::Open, Qt::CTRL | Qt::Key_O)), &QAction::triggered, this, &TForm1::Open1Click);
    connect(c.item(file, "Save1", t(kMenuSave), standardKey(QKeySequence::Save, Qt::CTRL | Qt::Key_S)), &QAction::triggered, this, &TForm1::sSpeedButton3Click);
    file->addSeparator();
    QMenu* exportMenu = c.submenu(file, "Export1", t(kMenuExport));
    connect(c.item(exportMenu, "BMP1", t(kMenuBmp)), &QAction::triggered, this, &TForm1::BMP1Click);
    connect(c.item(exportMenu, "PNG1", t(kMenuPng)), &QAction::triggered, this, &TForm1::PNG1Click);
    file->addSeparator();
    connect(c.item(file, "Options1", t(kMenuOptions)), &QAction::triggered, this, &TForm1::Options1Click);
    file->addSeparator();
    QMenu* last = c.submenu(file, "Lastopenedpicture1", t(kMenuLast));
    NA1 = c.item(last, "NA1", t(kNA));
    NA1->setProperty(kNoMnemonic, true); // its text is the last file's path
    connect(NA1, &QAction::triggered, this, &TForm1::NA1Click);
    file->addSeparator();
    connect(c.item(file, "Exit1", t(kMenuExit), standardKey(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q)), &QAction::triggered, this, &TForm1::Exit1Click);

    QMenu* edit = c.menu(MainMenu1, "Edit1", t(kMenuEdit));
    connect(c.item(edit, "Undo1", t(kMenuUndo), standardKey(QKeySequence::Undo, Qt::CTRL | Qt::Key_Z)), &QAction::triggered, this,
            &TForm1::sSpeedButton9Click);
    edit->addSeparator();
    connect(c.item(edit, "Copy1", t(kMenuCopy), standardKey(QKeySequence::Copy, Qt::CTRL | Qt::Key_C)), &QAction::triggered, this,
            &TForm1::Copy1Click);
    connect(c.item(edit, "Paste1", t(kMenuPaste), standardKey(QKeySequence::Paste, Qt::CTRL | Qt::Key_V)), &QAction::triggered, this,
            &TForm1::Paste1Click);

    View1 = c.menu(MainMenu1, "View1", t(kMenuView));

    QMenu* tools = c.menu(MainMenu1, "ools1", t(kMenuTools));
    Multicompress1 = c.item(tools, "Multicompress1", t(kMenuMulti), QKeySequence(Qt::Key_F5));
    connect(Multicompress1, &QAction::triggered, this, &TForm1::sSpeedButton5Click);
    Resize1 = c.item(tools, "Resize1", t(kMenuResize));
    Resize1->setEnabled(false);
    connect(Resize1, &QAction::triggered, this, &TForm1::sSpeedButton8Click);
    Compressiongraph1 = c.item(tools, "Compressiongraph1", t(kMenuGraph));
    Compressiongraph1->setEnabled(false);
    Fittosize1 = c.item(tools, "Fittosize1", t(kMenuFitToSize), QKeySequence(Qt::CTRL | Qt::Key_T));
    Fittosize1->setEnabled(false);
    connect(Fittosize1, &QAction::triggered, this, &TForm1::Fittosize1Click);
    Copyright1 = c.submenu(tools, "Copyright1", t(kMenuCopyright));
    Copyright1->setEnabled(false);
    connect(c.item(Copyright1, "Addtopicture1", t(kMenuAddToPicture), QKeySequence(Qt::Key_F6)),
            &QAction::triggered, this, &TForm1::Addtopicture1Click);
    connect(c.item(Copyright1, "Setup1", t(kMenuSetup)), &QAction::triggered, this, &TForm1::Setup1Click);
    EXIF1 = c.item(tools, "EXIF1", t(kMenuExif));
    EXIF1->setEnabled(false);
    GPSinfo1 = c.item(tools, "GPSinfo1", t(kMenuGps));
    GPSinfo1->setEnabled(false);
    buildEffectsMenu();
    // The Effects menu's own entry under Tools is not one of the named controls: it takes the
    // toolbar button's caption when texts are loaded. Its object name is for lookups only.
    effectsToolsItem_ = tools->addMenu(EffectsMenu);
    effectsToolsItem_->setText(t(kMenuEffects));
    effectsToolsItem_->setObjectName(QStringLiteral("Effects1"));

    Language1 = c.menu(MainMenu1, "Language1", t(kMenuLanguage));
    QMenu* about = c.menu(MainMenu1, "About1", t(kMenuAbout));
    connect(c.item(about, "About2", t(kMenuAbout)), &QAction::triggered, this, &TForm1::About2Click);
}

void TForm1::buildEffectsMenu() {
    EffectsMenu = new QMenu(this);
    EffectsMenu->setObjectName(QStringLiteral("EffectsMenu"));
    QMenu* group = nullptr;
    QMenu* subgroup = nullptr;
    QString groupName;
    QString subgroupName;
    for (const EffectInfo& effect : effectTable()) {
        const QString thisGroup = QString::fromUtf8(effect.group);
        if (thisGroup != groupName) {
            if (effect.separatorBefore)
                EffectsMenu->addSeparator();
            group = controls_.submenu(EffectsMenu, thisGroup.toLatin1().constData(), thisGroup);
            groupName = thisGroup;
            subgroupName.clear();
        }
        QMenu* target = group;
        if (effect.subgroup) {
            const QString thisSubgroup = QString::fromUtf8(effect.subgroup);
            if (thisSubgroup != subgroupName) {
                subgroup = controls_.submenu(group, thisSubgroup.toLatin1().constData(), thisSubgroup);
                subgroupName = thisSubgroup;
            }
            target = subgroup;
        } else {
            subgroupName.clear();
        }
        QAction* action = controls_.item(target, effect.objectName, QString::fromUtf8(effect.caption));
        const EffectId id = effect.id;
        if (effect.takesAmount())
            connect(action, &QAction::triggered, this, [this, id] {
                if (model_.hasPicture())
                    AmmountPanel->choose(id);
            });
        else
            connect(action, &QAction::triggered, this, [this, id] { runEffect(int(id)); });
    }
}

} // namespace vistrel
