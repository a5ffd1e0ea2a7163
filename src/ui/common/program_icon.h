#pragma once
// The program's icon and desktop identity: every window carries the icon, and the desktop
// matches the running program with its installed entry.
#include "core/program_texts.h"

#include <QIcon>

class QApplication;

namespace vistrel {

inline constexpr const char* kDesktopId = texts::kDesktopId;

// The icon: the installed theme icon when there is one, otherwise the copy built into the
// program.
QIcon programIcon();

// Sets the icon as every window's default and the desktop entry's id.
void applyProgramIcon(QApplication& application);

} // namespace vistrel
