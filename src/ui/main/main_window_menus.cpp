// The editor's main menu and its Effects menu.
#include "ui/main/main_window.h"

#include "imaging/effect_table.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/main/edit_commands.h"
#include "ui/main/main_window_texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vistrel {

using namespace main_texts;

// Builds the menu bar in the order shown on screen. The view, tools and language menus and several
// items are kept in members because other methods use them later, so this has to run before any of
// those.
void TForm1::buildMenus() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    const auto t = [](const char* caption) { return QString::fromUtf8(caption); };
    ControlBuilder& c = controls_;

    CommandSet& k = commands_;

    QMenu* file = c.menu(MainMenu1, "File1", t(kMenuFile));
    k.item(file, "Open1");
    k.item(file, "Save1");
    file->addSeparator();
    QMenu* exportMenu = c.submenu(file, "Export1", t(kMenuExport));
    k.item(exportMenu, "BMP1");
    k.item(exportMenu, "PNG1");
    file->addSeparator();
    k.item(file, "Options1");
    file->addSeparator();
    QMenu* last = c.submenu(file, "Lastopenedpicture1", t(kMenuLast));
    NA1 = k.item(last, "NA1");
    NA1->setProperty(kNoMnemonic, true); // its text is the last file's path
    file->addSeparator();
    k.item(file, "Exit1");

    QMenu* edit = c.menu(MainMenu1, "Edit1", t(kMenuEdit));
    k.item(edit, "Undo1");
    edit->addSeparator();
    k.item(edit, "Copy1");
    k.item(edit, "Paste1");

    View1 = c.menu(MainMenu1, "View1", t(kMenuView));

    QMenu* tools = c.menu(MainMenu1, "ools1", t(kMenuTools));
    Multicompress1 = k.item(tools, "Multicompress1");
    Resize1 = k.item(tools, "Resize1");
    Compressiongraph1 = k.item(tools, "Compressiongraph1");
    Fittosize1 = k.item(tools, "Fittosize1");
    Reachscore1 = k.item(tools, "Reachscore1");
    Copyright1 = c.submenu(tools, "Copyright1", t(kMenuCopyright));
    k.adopt(Copyright1, "Copyright1");
    k.item(Copyright1, "Addtopicture1");
    k.item(Copyright1, "Setup1");
    EXIF1 = k.item(tools, "EXIF1");
    GPSinfo1 = k.item(tools, "GPSinfo1");
    // Has to come before the addMenu call below, which needs the EffectsMenu created here. The
    // same QMenu then serves both Tools and the popup of the toolbar button.
    buildEffectsMenu();
    // The Effects menu's own entry under Tools is not one of the named controls: it takes the
    // toolbar button's caption when texts are loaded. Its object name is for lookups only.
    effectsToolsItem_ = tools->addMenu(EffectsMenu);
    effectsToolsItem_->setText(t(kMenuEffects));
    effectsToolsItem_->setObjectName(QStringLiteral("Effects1"));
    k.adopt(effectsToolsItem_, "Effects1");

    // Left empty here: buildLanguageMenu clears and fills it, so setUpLanguage must run after this
    // method.
    Language1 = c.menu(MainMenu1, "Language1", t(kMenuLanguage));
    QMenu* about = c.menu(MainMenu1, "About1", t(kMenuAbout));
    k.item(about, "About2");
    k.item(about, "Checkforupdates1");
}

// Walks the effect table once and opens a submenu whenever the group or subgroup name changes.
// Rows of one group must therefore be adjacent: groups A, A, B, A would give three submenus, two
// of them called A.
void TForm1::buildEffectsMenu() {
    EffectsMenu = new QMenu(this);
    EffectsMenu->setObjectName(QStringLiteral("EffectsMenu"));
    // Null until the first row sets it, which relies on that row having a non-empty group name.
    QMenu* group = nullptr;
    QMenu* subgroup = nullptr;
    QString groupName;
    QString subgroupName;
    for (const EffectInfo& effect : effectTable()) {
        const QString thisGroup = QString::fromUtf8(effect.group);
        if (thisGroup != groupName) {
            // Read only on the row that starts a group; on later rows of the group the flag has no
            // effect.
            if (effect.separatorBefore)
                EffectsMenu->addSeparator();
            group = controls_.submenu(EffectsMenu, thisGroup.toLatin1().constData(), thisGroup);
            groupName = thisGroup;
            // Without this, a new group starting with the previous group's last subgroup name
            // would put its items in the old group's submenu.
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
            // An effect placed directly in the group ends the subgroup, so the same subgroup name
            // after it opens a second submenu.
            subgroupName.clear();
        }
        QAction* action = controls_.item(target, effect.objectName, QString::fromUtf8(effect.caption));
        // Copied so that the handler captures plain values, not a reference to the table row.
        const EffectId id = effect.id;
        const bool takesAmount = effect.takesAmount();
        connect(action, &QAction::triggered, this, [this, id, takesAmount] { edits_->chooseEffect(id, takesAmount); });
    }
}

} // namespace vistrel
