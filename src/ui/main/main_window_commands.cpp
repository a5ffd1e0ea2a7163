// Commands that change the working picture: direct effects, the copyright stamp, undo, and
// the buttons that open the effect and resize panels.
#include "ui/main/main_window.h"

#include "core/settings_store.h"
#include "imaging/stamp.h"
#include "ui/common/stamp_settings.h"
#include "ui/main/amount_panel.h"
#include "ui/main/resize_panel.h"

#include <QCursor>
#include <QFileInfo>
#include <QMenu>

namespace vistrel {

void TForm1::sSpeedButton4Click() {
    if (!model_.hasPicture())
        return;
    EffectsMenu->popup(QCursor::pos());
}

void TForm1::runEffect(int effectId) {
    if (!model_.hasPicture())
        return;
    model_.effect(EffectId(effectId), probeParams(), [this](const JobOutcome& outcome) {
        if (outcome.failed())
            return; // reported by the model's failed signal
        setResolutionCaptions(model_.working()->width(), model_.working()->height());
    });
}

void TForm1::sSpeedButton8Click() {
    if (!model_.hasPicture())
        return;
    ResizePAnel->toggle();
}

void TForm1::sSpeedButton9Click() {
    if (!model_.hasPicture() || !QFileInfo::exists(model_.workingCopyPath()))
        return;
    model_.undo(probeParams(), [this](const JobOutcome& outcome) {
        if (outcome.failed())
            return; // reported by the model's failed signal
        setResolutionCaptions(model_.working()->width(), model_.working()->height());
    });
}

void TForm1::Addtopicture1Click() {
    if (!model_.hasPicture())
        return;
    // The settings and the font record are read now, on this thread; the drawing runs on the
    // worker with a copy of the font, whose colour comes back (automatic colour changes it).
    const StampSettings stamp = readStampSettings(*settings_);
    readFontRecord(fontRecordPath(), *stampFont_);
    jobs::StampRequest request{stamp.text, stamp.position, stamp.autoColour, *stampFont_, logicalDpiY()};
    model_.stamp(request, probeParams(), [this](const JobOutcome& outcome) {
        if (outcome.stampFont)
            *stampFont_ = *outcome.stampFont;
    });
}

} // namespace vistrel
