#pragma once
// The program's own name and version texts, kept in one place: the main window, the about
// box, the "send to" entry, the single-instance channel and the update check read them here.

namespace vistrel::texts {

// The product name: the main window's caption at start, the about box's product name and
// the name of the "send to" entry.
inline constexpr char kProgramName[] = "Vistrel 6";

// The application title (the name the system shows for the running program); it also names
// the single-instance channel.
inline constexpr char kApplicationTitle[] = "VSTL6";

// The version string shown in the status bar and the about box and compared by the update
// check.
inline constexpr char kVersion[] = "v6.993";

} // namespace vistrel::texts
