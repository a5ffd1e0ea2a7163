#pragma once
// Showing a dialog modally over the window that asked for it.
class QDialog;
class QWidget;

namespace vistrel {

// Shows `dialog` modally with `over`'s window as its parent for this showing, so the window
// system stacks it above that window and gives it the focus; afterwards the dialog goes back to
// the parent that owns it. A dialog shared by several windows (the copyright setup) thus always
// opens in front of the one it serves. While another window of the program stays on top (the
// batch window), the dialog stays on top too for this showing: a modal dialog hidden behind a
// window it blocks would leave that window dead to clicks with nothing visible to answer.
// Returns the dialog's result.
int showModalOver(QDialog& dialog, QWidget* over);

// True when a visible top-level window of the program other than `except` stays on top.
bool anotherWindowStaysOnTop(const QWidget* except);

} // namespace vistrel
