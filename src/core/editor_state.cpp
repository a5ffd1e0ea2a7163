/*
 * Builds the working copy's path by plain concatenation, relying on tempDirectory's trailing
 * separator.
 */
#include "core/editor_state.h"

#include "core/app_paths.h"

namespace vistrel {

QString EditorState::workingCopyPath() const { return tempDirectory + QLatin1String(paths::kWorkingCopy); }

} // namespace vistrel
