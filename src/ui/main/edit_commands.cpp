// Commands that change the working picture: direct effects, the copyright stamp, undo, and
// the buttons that open the effect and resize panels.
#include "ui/main/edit_commands.h"

#include "core/settings_store.h"
#include "editor/editor_model.h"
#include "imaging/font_record.h"
#include "imaging/stamp.h"
#include "ui/common/prompts.h"
#include "ui/common/stamp_settings.h"
#include "ui/main/amount_panel.h"
#include "ui/main/editor_host.h"
#include "ui/main/resize_panel.h"

#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

namespace vistrel {

EditCommands::EditCommands(QWidget* window, EditorHost& host, QMenu* effectsMenu, AmountPanel* amount,
                           ResizePanel* resize)
    : QObject(window), window_(window), host_(host), effectsMenu_(effectsMenu), amount_(amount), resize_(resize),
      stampFont_(std::make_unique<StampFont>()) {}

EditCommands::~EditCommands() = default;

void EditCommands::showEffectsMenu() {
    if (!host_.model().hasPicture())
        return;
    effectsMenu_->popup(QCursor::pos());
}

void EditCommands::chooseEffect(EffectId id, bool takesAmount) {
    if (!takesAmount)
        runEffect(id);
    else if (host_.model().hasPicture())
        amount_->choose(id);
}

void EditCommands::runEffect(EffectId id) {
    EditorModel& model = host_.model();
    if (!model.hasPicture())
        return;
    model.effect(id, host_.probeParams(), [this](const JobOutcome& outcome) {
        if (outcome.failed())
            return; // reported by the model's failed signal
        const EditorModel& model = host_.model();
        host_.setResolutionCaptions(model.working()->width(), model.working()->height());
    });
}

void EditCommands::toggleResize() {
    if (!host_.model().hasPicture())
        return;
    resize_->toggle();
}

void EditCommands::undo() {
    // While an amount effect is being tried, undo cancels it: the panel closes and the picture
    // goes back to the undo point taken when the effect was chosen.
    if (amount_->pendingEffect()) {
        amount_->sSpeedButton13Click();
        return;
    }
    EditorModel& model = host_.model();
    if (!model.hasPicture() || !QFileInfo::exists(model.workingCopyPath()))
        return;
    model.undo(host_.probeParams(), [this](const JobOutcome& outcome) {
        if (outcome.failed())
            return; // reported by the model's failed signal
        const EditorModel& model = host_.model();
        host_.setResolutionCaptions(model.working()->width(), model.working()->height());
    });
}

void EditCommands::stamp() {
    EditorModel& model = host_.model();
    if (!model.hasPicture())
        return;
    // The settings and the font record are read now, on this thread; the drawing runs on the
    // worker with a copy of the font, whose colour comes back (automatic colour changes it).
    const StampSettings stamp = readStampSettings(host_.settings());
    if (const QString notice = fontRecordNotice(fontRecordPath()); !notice.isEmpty())
        prompts().warning(window_, notice);
    readFontRecord(fontRecordPath(), *stampFont_);
    jobs::StampRequest request{stamp.text, stamp.position, stamp.autoColour, *stampFont_, window_->logicalDpiY()};
    model.stamp(request, host_.probeParams(), [this](const JobOutcome& outcome) {
        if (outcome.stampFont)
            *stampFont_ = *outcome.stampFont;
    });
}

} // namespace vistrel
