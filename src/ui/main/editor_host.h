#pragma once
// What the editor's panels need from the window that hosts them: the model, the settings
// store, the probe parameters of the moment, error boxes and the size captions.
#include "editor/editor_model.h"

class QString;

namespace vistrel {

class SettingsStore;

class EditorHost {
public:
    virtual EditorModel& model() = 0;
    virtual SettingsStore& settings() = 0;
    // The quality slider's position and the encoder settings, read now.
    virtual ProbeParams probeParams() const = 0;
    virtual void showError(const QString& message) = 0;
    virtual void setResolutionCaptions(int width, int height) = 0;
    // Undo, as the toolbar button does it.
    virtual void undoLastChange() = 0;

protected:
    ~EditorHost() = default;
};

} // namespace vistrel
