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

// `--version --verbose`: after a library's version known only from the build, and before the
// reason a library opened on first use cannot be opened.
inline constexpr char kBuiltWithSuffix[] = " (built with)";
inline constexpr char kLibraryUnavailable[] = "not available: ";

// The installed desktop entry's id; also the icon's name in the icon theme.
inline constexpr char kDesktopId[] = "example.vistrel.Vistrel6";
// The id of the per-user "send to" entry. It differs from the installed entry's, so the user's
// entry (which names one program file) never hides the installed one.
inline constexpr char kSendToDesktopId[] = "example.vistrel.Vistrel6.SendTo";

// The maker: the about box's two links and the donation page under the web address.
inline constexpr char kMakerEmail[] = "vistrel@vistrel.example";
inline constexpr char kMakerWebSite[] = "https://www.vistrel.example";

} // namespace vistrel::texts
