#pragma once
class QApplication;

namespace vistrel {

// The program's look: Fusion with a dark palette, white text, black behind pictures.
void applyDarkStyle(QApplication& application);

} // namespace vistrel
