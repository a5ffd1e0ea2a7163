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

// The desktop entry's id, the same for the installed entry and the one the options window
// writes, so a file manager offers the program once; also the icon's name in the icon theme.
inline constexpr char kDesktopId[] = "example.vistrel.Vistrel6";

// The maker: the about box's two links and the donation page under the web address.
inline constexpr char kMakerEmail[] = "vistrel@vistrel.example";
inline constexpr char kMakerWebSite[] = "https://www.vistrel.example";

} // namespace vistrel::texts
